/*
 * Turns the current row into an autoreleased LevelInfo, reading columns by index in the table's
 * order; a caller that keeps the record must retain it.
 */
#include "data/LevelInfoParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "data/LevelInfo.h"

stage::Ref* LevelInfoParser::parse(SQLite::Statement& statement)
{
    auto* record = new LevelInfo();
    record->autorelease();
    record->setLevelId(statement.getColumn(0).getInt());
    record->setMaxScore(statement.getColumn(1).getInt());
    record->setLastestScore(statement.getColumn(2).getInt());
    record->setStar(statement.getColumn(3).getInt());
    // Unlocked needs exactly 1; 0, NULL or another number reads as locked.
    record->setUnlocked(statement.getColumn(4).getInt() == 1);
    record->setWorldId(statement.getColumn(5).getInt());
    record->setLevelPosX(statement.getColumn(6).getInt());
    record->setLevelPosY(statement.getColumn(7).getInt());
    return record;
}
