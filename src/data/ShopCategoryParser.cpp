/*
 * Turns the current row into an autoreleased ShopCategory by column position; its packs and items
 * start empty.
 */
#include "data/ShopCategoryParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "data/ShopCategory.h"

stage::Ref* ShopCategoryParser::parse(SQLite::Statement& statement)
{
    auto* record = new ShopCategory();
    record->autorelease();
    record->setCategoryName(statement.getColumn(0).getString());
    record->setCategoryTag(statement.getColumn(1).getString());
    // Just 1 counts as set.
    record->setIsEquipUnique(statement.getColumn(2).getInt() == 1);
    return record;
}
