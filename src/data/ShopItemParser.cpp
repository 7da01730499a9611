/*
 * Copies a statement's current row into a new autoreleased record by column position, so the
 * select must deliver the columns in exactly this order.
 */
#include "data/ShopItemParser.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "data/ShopItem.h"

stage::Ref* ShopItemParser::parse(SQLite::Statement& statement)
{
    auto* record = new ShopItem();
    record->autorelease();
    record->setName(statement.getColumn(0).getString());
    record->setItemTag(statement.getColumn(1).getString());
    // Only a stored 1 reads as true; other numbers give false.
    record->setIsPurchased(statement.getColumn(2).getInt() == 1);
    record->setIsEquipped(statement.getColumn(3).getInt() == 1);
    record->setQuantity(statement.getColumn(4).getInt());
    record->setCatTag(statement.getColumn(5).getString());
    return record;
}
