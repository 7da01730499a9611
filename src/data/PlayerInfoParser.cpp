#include "data/PlayerInfoParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/PlayerInfo.h"

namespace {

int64_t wholeSeconds(double seconds)
{
    // 2^63 as a double; every double below it converts exactly.
    constexpr double LIMIT = 9223372036854775808.0;
    if (std::isnan(seconds)) return 0;
    if (seconds >= LIMIT) return std::numeric_limits<int64_t>::max();
    if (seconds < -LIMIT) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}

} // namespace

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
    // Read as a real number and cut to whole seconds; a value past the 64-bit
    // range (a damaged row) is held at its end rather than converted wildly.
    record->setTimeGameOver(wholeSeconds(statement.getColumn(9).getDouble()));
    record->setMagnet(statement.getColumn(10).getInt());
    record->setX2Score(statement.getColumn(11).getInt());
    return record;
}
