/*
 * Keeps cells only for the rows in view and reuses them as the list scrolls. reloadData asks the
 * data source for the count and sizes, stores where each row starts and restores the scroll
 * position; that offset change reaches didScroll, where updateCells recycles rows that left and
 * fetches rows that came in. The touch handlers find the row under a finger through the same row
 * starts. A recycled cell moves from _cellsUsed to the _freedCells queue, from which the data
 * source can take it back. The table stays empty until reloadData has run.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/events/Touch.h"

namespace stage {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container)
{
    auto* table = new TableView();
    if (table->initWithDataSource(dataSource, viewSize, container)) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

bool TableView::initWithDataSource(TableViewDataSource* dataSource, const Size& viewSize, Node* container)
{
    if (!initWithViewSize(viewSize, container)) return false;
    _dataSource = dataSource;
    // ScrollView starts with BOTH, which would let the list be dragged sideways too.
    setDirection(Direction::VERTICAL);
    // Keeps the n + 1 form for zero rows: just the total, 0.
    _positions.assign(1, 0.f);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    // Held twice: the typed pointer serves the row calls, the base's pointer the scroll and zoom
    // calls.
    _tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (order == _fillOrder) return;
    _fillOrder = order;
    // The row starts do not depend on the order, only the cell positions do, so without placed
    // cells there is nothing to redo.
    if (!_cellsUsed.empty()) reloadData();
}

// Needs _cellCount and a data source already set; reloadData sees to both.
void TableView::updateContentSize()
{
    _positions.assign(_cellCount + 1, 0.f);
    float along = 0.f;
    for (std::size_t i = 0; i < _cellCount; ++i) {
        _positions[i] = along;
        Size size = _dataSource->tableCellSizeForIndex(this, static_cast<ssize_t>(i));
        // A negative size counts as 0, so the starts never decrease, as the binary search in
        // indexAtDistance requires.
        along += std::max(0.f, isVertical() ? size.height : size.width);
    }
    _positions[_cellCount] = along;
    // The container is at least as large as the view, so a short list still
    // starts at the top (or left) edge.
    if (isVertical()) {
        setContentSize(Size(_viewSize.width, std::max(along, _viewSize.height)));
    } else {
        setContentSize(Size(std::max(along, _viewSize.width), _viewSize.height));
    }
}

void TableView::reloadData()
{
    if (!_dataSource) {
        STAGE_LOG_WARN("TableView: reloadData without a data source");
        return;
    }
    // How far the list was scrolled from its start, to keep it after the reload.
    const float zoom = getZoomScale();
    const Size oldSize = getContentSize();
    const Vec2 oldOffset = getContentOffset();
    const bool topDown = isVertical() && _fillOrder == VerticalFillOrder::TOP_DOWN;
    // A top-down list starts at the top of the container, so the distance comes from the upper
    // edges: content 1000 high, view 300, offset -600 gives 1000 - 300 - 600 = 100 scrolled.
    float scrolled = topDown ? oldSize.height * zoom - _viewSize.height + oldOffset.y : 0.f;

    // Done before the cells are recycled, while the touched cell still carries its index for the
    // delegate.
    releaseTouchedCell();
    std::vector<TableViewCell*> used;
    for (auto& entry : _cellsUsed) used.push_back(entry.second);
    // The old cells enter the queue before the data source is asked for new ones, so it can refill
    // them.
    for (TableViewCell* cell : used) recycleCell(cell);
    _cellsUsed.clear();

    ssize_t count = _dataSource->numberOfCellsInTableView(this);
    if (count < 0) {
        STAGE_LOG_WARN("TableView: the data source reports %ld rows; showing none", static_cast<long>(count));
        count = 0;
    }
    _cellCount = static_cast<std::size_t>(count);
    updateContentSize();

    Vec2 offset = oldOffset;
    if (!_loadedOnce) {
        scrolled = 0.f;
        offset = Vec2::ZERO;
        _loadedOnce = true;
    }
    // The inverse of the formula above: 100 scrolled in content now 1200 high gives 100 - 1200 +
    // 300 = -800. On the first load 0 scrolled puts the top row at the view's top.
    if (topDown) offset.y = scrolled - getContentSize().height * zoom + _viewSize.height;
    // Inertia or an animation still running would carry on from the old content and override the
    // offset set next.
    stopScrolling();
    // A shorter list may no longer reach the old position, hence the clamp. The change ends in
    // didScroll, which fills in the cells.
    applyOffset(clampedOffset(offset));
}

void TableView::didScroll()
{
    // Cells are updated before the base tells the delegate, so the delegate finds the rows of the
    // new offset. Leftover cells count too, so that an emptied list still gets rid of them.
    if (_cellCount > 0 || !_cellsUsed.empty()) updateCells();
    ScrollView::didScroll();
}

float TableView::distanceFromStart(const Vec2& point) const
{
    if (!isVertical()) return point.x;
    if (_fillOrder == VerticalFillOrder::BOTTOM_UP) return point.y;
    // Points count upwards but this list runs down: in content 300 high, y = 290 is 10 from the
    // start.
    return getContentSize().height - point.y;
}

ssize_t TableView::indexAtDistance(float distance) const
{
    if (_cellCount == 0 || distance < 0.f || distance >= _positions[_cellCount]) return TableViewCell::INVALID_INDEX;
    // Finds the first start beyond the distance; the row before it holds the point. With starts 0,
    // 40 and total 100, distance 40 finds the 100 and gives row 1, so a shared edge belongs to the
    // later row. Rows of size 0 are passed over.
    auto it = std::upper_bound(_positions.begin(), _positions.end(), distance);
    ssize_t idx = static_cast<ssize_t>(it - _positions.begin()) - 1;
    return std::clamp<ssize_t>(idx, 0, static_cast<ssize_t>(_cellCount) - 1);
}

ssize_t TableView::indexFromOffset(const Vec2& point) const
{
    return indexAtDistance(distanceFromStart(point));
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const
{
    // An index out of range gives (0, 0), which is also a real row's corner in some lists, so
    // callers must check the index themselves.
    if (idx < 0 || static_cast<std::size_t>(idx) >= _cellCount) return Vec2::ZERO;
    const std::size_t i = static_cast<std::size_t>(idx);
    if (!isVertical()) return Vec2(_positions[i], 0.f);
    if (_fillOrder == VerticalFillOrder::BOTTOM_UP) return Vec2(0.f, _positions[i]);
    // The bottom edge of a row is where the next one starts: in content 300 high with starts 0, 40
    // and total 100, row 1 sits at 300 - 100 = 200.
    return Vec2(0.f, getContentSize().height - _positions[i + 1]);
}

void TableView::updateCells()
{
    // The data source and delegate are called from here and may move the offset, which leads back
    // through didScroll; the flag turns such a nested call away.
    if (_updatingCells || !_dataSource || !_container) return;
    _updatingCells = true;

    ssize_t first = TableViewCell::INVALID_INDEX;
    ssize_t last = TableViewCell::INVALID_INDEX;
    if (_cellCount > 0) {
        // What the view shows, in the container's space.
        const float zoom = getZoomScale();
        const Vec2 offset = getContentOffset();
        // Undoes the container's position, then its scale: offset -700 with a view 300 high covers
        // y 700 to 1000 at zoom 1, and 350 to 500 at zoom 2.
        Vec2 low(-offset.x / zoom, -offset.y / zoom);
        Vec2 high((-offset.x + _viewSize.width) / zoom, (-offset.y + _viewSize.height) / zoom);
        float a = distanceFromStart(low);
        float b = distanceFromStart(high);
        // In a top-down list the view's upper edge is nearer the start, so the two distances come
        // out reversed.
        if (a > b) std::swap(a, b);
        const float total = _positions[_cellCount];
        if (b > 0.f && a < total) {
            first = indexAtDistance(std::max(a, 0.f));
            last = indexAtDistance(std::min(b, total) - 1e-4f);
            if (last < first) last = first;
        }
    }

    // Collected first, because erasing from the map while walking it would invalidate the loop's
    // iterator.
    std::vector<TableViewCell*> gone;
    for (auto& entry : _cellsUsed) {
        if (first < 0 || entry.first < first || entry.first > last) gone.push_back(entry.second);
    }
    for (TableViewCell* cell : gone) {
        // Must come before recycleCell, which resets the index used as the key here.
        _cellsUsed.erase(cell->getIdx());
        recycleCell(cell);
    }

    for (ssize_t idx = first; first >= 0 && idx <= last; ++idx) {
        if (_cellsUsed.count(idx)) continue;
        TableViewCell* cell = _dataSource->tableCellAtIndex(this, idx);
        if (!cell) {
            STAGE_LOG_WARN("TableView: the data source gave no cell for row %ld", static_cast<long>(idx));
            continue;
        }
        // One node cannot stand in two places, so the second row is left without a cell and is
        // asked for again at the next update.
        bool shownElsewhere = false;
        for (auto& entry : _cellsUsed) shownElsewhere = shownElsewhere || entry.second == cell;
        if (shownElsewhere) {
            STAGE_LOG_WARN("TableView: the cell given for row %ld already shows another row", static_cast<long>(idx));
            continue;
        }
        // A cell handed out without dequeueCell may still sit in the queue.
        if (_freedCells.contains(cell)) {
            cell->retain();
            cell->autorelease();
            _freedCells.eraseObject(cell);
        }
        cell->setIdx(idx);
        // offsetFromIndex gives a bottom-left corner, so the anchor must match whatever the data
        // source set.
        cell->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        cell->setPosition(offsetFromIndex(idx));
        if (cell->getParent() != _container) {
            if (cell->getParent()) cell->removeFromParentAndCleanup(false);
            _container->addChild(cell);
        }
        _cellsUsed[idx] = cell;
    }
    _updatingCells = false;
}

void TableView::recycleCell(TableViewCell* cell)
{
    if (!cell) return;
    // The delegate hears of the unhighlight first, then of the recycling, both before reset clears
    // the index.
    if (cell == _touchedCell) releaseTouchedCell();
    if (_tableDelegate) _tableDelegate->tableCellWillRecycle(this, cell);
    // Queued before it leaves its parent, so the queue's reference keeps the cell alive when the
    // parent lets go.
    _freedCells.pushBack(cell);
    cell->reset();
    // Without cleanup: the children keep their actions and listeners for
    // when the cell shows again (listeners stay quiet while it is off the tree).
    cell->removeFromParentAndCleanup(false);
}

TableViewCell* TableView::dequeueCell()
{
    // Cells are queued at the back and taken from the front, so the one that has waited longest is
    // reused first.
    if (_freedCells.empty()) return nullptr;
    TableViewCell* cell = _freedCells.front();
    // The queue's reference becomes the pool's, so the cell lives through
    // this frame even if the caller drops it.
    cell->retain();
    cell->autorelease();
    _freedCells.erase(0);
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const
{
    auto found = _cellsUsed.find(idx);
    return found == _cellsUsed.end() ? nullptr : found->second;
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    auto found = _cellsUsed.find(idx);
    if (found == _cellsUsed.end()) return;
    TableViewCell* cell = found->second;
    _cellsUsed.erase(found);
    recycleCell(cell);
    // The missing entry makes updateCells ask for this row again; the cell just queued is open to
    // reuse for it.
    updateCells();
}

std::vector<TableViewCell*> TableView::getVisibleCells() const
{
    std::vector<TableViewCell*> cells;
    for (const auto& entry : _cellsUsed) cells.push_back(entry.second);
    return cells;
}

void TableView::releaseTouchedCell()
{
    TableViewCell* cell = _touchedCell;
    // Cleared before the delegate is called, so a reload from inside that call does not report the
    // same cell twice.
    _touchedCell = nullptr;
    if (cell && _tableDelegate) _tableDelegate->tableCellUnhighlight(this, cell);
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    if (_container) {
        ssize_t idx = indexFromOffset(_container->convertToNodeSpace(touch->getLocation()));
        // A point beyond the rows gives INVALID_INDEX, which is never a key, so no cell is held.
        _touchedCell = cellAtIndex(idx);
        if (_touchedCell && _tableDelegate) _tableDelegate->tableCellHighlight(this, _touchedCell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    ScrollView::onTouchMoved(touch, event);
    // The base runs first because it decides whether this is a drag. Once let go, the row cannot
    // be tapped by this touch.
    if (_touchedCell && isTouchMoved()) releaseTouchedCell();
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    if (!touch || touch != _touch) return;
    TableViewCell* tapped = nullptr;
    // A tap needs the finger to lift inside the view and over the row it went down on; a small
    // slip onto the neighbouring row counts for neither.
    if (_touchedCell && !isTouchMoved() && getViewRect().containsPoint(touch->getLocation()) && _container) {
        ssize_t idx = indexFromOffset(_container->convertToNodeSpace(touch->getLocation()));
        if (cellAtIndex(idx) == _touchedCell) tapped = _touchedCell;
    }
    // The delegate may reload the table (and recycle this very cell).
    if (tapped) tapped->retain();
    releaseTouchedCell();
    ScrollView::onTouchEnded(touch, event);
    if (tapped) {
        // Comes last, after the unhighlight and the base's own ending, so the delegate may change
        // the table freely.
        if (_tableDelegate) _tableDelegate->tableCellTouched(this, tapped);
        tapped->release();
    }
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    if (!touch || touch != _touch) return;
    releaseTouchedCell();
    ScrollView::onTouchCancelled(touch, event);
}

} // namespace stage
