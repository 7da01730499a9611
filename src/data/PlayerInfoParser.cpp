#include "data/PlayerInfoParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "data/PlayerInfo.h"

stage::Ref* PlayerInfoParser::parse(SQLite::Statement& statement)
{
    auto* record = new PlayerInfo();
    record->autorelease();
    record->setWorld(statement.getColumn(0).getInt());
    record->setLevel(statement.getColumn(1).getInt());
    record->setHp(statement.getColumn(2).getInt());
    record->setLife(statement.getColumn(3).getInt());
    record->setIceCream(statement.getColumn(4).getInt());
    record->setCoin(statement.getColumn(5).getInt());
    record->setGem(statement.getColumn(6).getInt());
    record->setResetTimes(statement.getColumn(7).getInt());
    record->setPassCheckPoint(statement.getColumn(8).getInt());
    // Read as a real number and cut to whole seconds.
    record->setTimeGameOver(static_cast<int64_t>(statement.getColumn(9).getDouble()));
    record->setMagnet(statement.getColumn(10).getInt());
    record->setX2Score(statement.getColumn(11).getInt());
    return record;
}
