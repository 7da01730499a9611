/*
 * Creates cells anchored at their bottom-left corner, the same corner by which the table places
 * each row it shows.
 */
#include "engine/ui/TableViewCell.h"

namespace stage {

TableViewCell* TableViewCell::create()
{
    auto* cell = new TableViewCell();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

bool TableViewCell::init()
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    return true;
}

} // namespace stage
