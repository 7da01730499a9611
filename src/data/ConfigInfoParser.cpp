/*
 * Copies one selected settings row into a new autoreleased record by column index, relying on the
 * order in ConfigInfo::getSelectQuery().
 */
#include "data/ConfigInfoParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "data/ConfigInfo.h"

stage::Ref* ConfigInfoParser::parse(SQLite::Statement& statement)
{
    auto* record = new ConfigInfo();
    record->autorelease();
    record->setFbId(statement.getColumn(0).getString());
    record->setFbName(statement.getColumn(1).getString());
    record->setFbEmail(statement.getColumn(2).getString());
    record->setFbAvatar(statement.getColumn(3).getString());
    // ConfigInfo::getInstance() later overwrites this id with the host's through init().
    record->setFbAppId(statement.getColumn(4).getString());
    // Column 5 would be the token: whatever an older build stored there is ignored.
    record->setTurnOnMusic(statement.getColumn(6).getInt() == 1);
    // Only a stored 1 reads as on; 0, NULL or 2 gives false, as for the other two flags.
    record->setTurnOnSound(statement.getColumn(7).getInt() == 1);
    record->setIsFirstTime(statement.getColumn(8).getInt() == 1);
    record->setMaxLevel(statement.getColumn(9).getInt());
    record->setLastReceiveLife(statement.getColumn(10).getDouble());
    record->setLifeReceived(statement.getColumn(11).getInt());
    return record;
}
