/*
 * Turns a statement's current row into a new autoreleased record by column position; fields that
 * are not stored keep their defaults.
 */
#include "data/WorldInfoParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "data/WorldInfo.h"

stage::Ref* WorldInfoParser::parse(SQLite::Statement& statement)
{
    auto* record = new WorldInfo();
    record->autorelease();
    record->setWorldId(statement.getColumn(0).getInt());
    record->setWidthContent(statement.getColumn(1).getInt());
    // Flags are true only for a stored 1.
    record->setUnlocked(statement.getColumn(2).getInt() == 1);
    record->setAskFriends(statement.getColumn(3).getInt() == 1);
    return record;
}
