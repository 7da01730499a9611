/*
 * Sets up the table view and answers its questions from the friends list: row count, row size and
 * cells. initWithSize stores the size and calls the virtual createUI, which builds the table.
 * Touch, scroll and zoom do nothing here, and fillCell is the hook that draws a row.
 */
#include "friends/BaseTableView.h"

#include "engine/ui/Label.h"
#include "engine/ui/TableViewCell.h"

using namespace stage;

BaseTableView::~BaseTableView() = default;

bool BaseTableView::initWithSize(const Size& size)
{
    if (!Layer::init()) return false;
    // Must be set before createUI, which derives the table's size from it.
    _size = size;
    setContentSize(size);
    createUI();
    return true;
}

void BaseTableView::createUI()
{
    // Half the width inset, 10, leaves an equal margin left and right.
    buildTableView(Vec2(TABLE_WIDTH_INSET * 0.5f, 0.f));
}

void BaseTableView::buildTableView(const Vec2& place)
{
    if (_tableView) {
        _tableView->removeFromParentAndCleanup(true);
        _tableView = nullptr;
    }
    // A 300 by 200 area gives a 280 by 190 view; an area smaller than the insets gives zero, not a
    // negative size.
    const Size view(std::max(0.f, _size.width - TABLE_WIDTH_INSET), std::max(0.f, _size.height - TABLE_HEIGHT_INSET));
    TableView* table = TableView::create(this, view);
    if (!table) return;
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->setDelegate(this);
    table->setPosition(place);
    table->setTag(TABLE_VIEW_TAG);
    addChild(table);
    _tableView = table;
    // Loads the rows last, once direction, fill order and delegate are set.
    table->reloadData();
}

void BaseTableView::scrollViewDidScroll(ScrollView*) {}

void BaseTableView::scrollViewDidZoom(ScrollView*) {}

void BaseTableView::tableCellTouched(TableView*, TableViewCell*) {}

Size BaseTableView::tableCellSizeForIndex(TableView*, ssize_t)
{
    return Size(_size.width - TABLE_WIDTH_INSET, DEFAULT_ROW_HEIGHT);
}

TableViewCell* BaseTableView::tableCellAtIndex(TableView* table, ssize_t idx)
{
    TableViewCell* cell = table->dequeueCell();
    if (cell) cell->removeAllChildrenWithCleanup(true);
    else cell = TableViewCell::create();
    // An index outside the list still returns a cell, just an empty one, so fillCell can index the
    // list without checking.
    if (idx >= 0 && static_cast<std::size_t>(idx) < _friends.size()) fillCell(cell, idx);
    return cell;
}

ssize_t BaseTableView::numberOfCellsInTableView(TableView*)
{
    return static_cast<ssize_t>(_friends.size());
}

void BaseTableView::fillCell(TableViewCell*, ssize_t) {}

Node* BaseTableView::addText(Node* parent, const std::string& text, float size, const Vec2& place, const Vec2& anchor)
{
    Label* label = Label::createWithTTF(text, NAME_FONT, size);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(place);
    parent->addChild(label, 2);
    return label;
}
