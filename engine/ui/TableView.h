#pragma once
// A scrolling list of rows supplied by a data source. Only the rows in sight
// exist as cells; rows scrolled out go to a queue that the data source draws
// from again (dequeueCell), children and all. A tap that did not turn into a
// drag reports the row under it to the delegate.
#include <sys/types.h>

#include <map>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace stage {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one row; by default every row is cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx)
    {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table)
    {
        (void)table;
        return Size::ZERO;
    }
    // The cell showing row `idx`: a dequeued one refilled, or a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap on a row that did not move.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    // A finger went down on the row / left it (moved, lifted or cancelled).
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
    // The cell is about to go to the reuse queue.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell)
    {
        (void)table;
        (void)cell;
    }
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    // A vertical table filled from the top. Call reloadData once the data
    // source can answer.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
    bool initWithDataSource(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);

    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    using ScrollView::setDelegate;
    // Also receives the scroll and zoom calls.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return _tableDelegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _fillOrder; }

    // Asks the data source again for the row count, sizes and visible cells.
    // The first load shows the start of the list; later loads keep the
    // scrolled distance from the start, within the new limits.
    void reloadData();
    // A cell from the reuse queue (its children still on it), or null.
    TableViewCell* dequeueCell();
    // The cell showing `idx` if it is in sight, else null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // Asks the data source for row `idx` again, if it is in sight.
    void updateCellAtIndex(ssize_t idx);
    ssize_t getNumberOfCells() const { return static_cast<ssize_t>(_cellCount); }
    std::size_t getQueuedCellCount() const { return _freedCells.size(); }
    // The cells in sight, by row.
    std::vector<TableViewCell*> getVisibleCells() const;
    // Bottom-left corner of row `idx` in the container's space.
    Vec2 offsetFromIndex(ssize_t idx) const;
    // The row at a point in the container's space, or INVALID_INDEX.
    ssize_t indexFromOffset(const Vec2& point) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    TableView() = default;
    void didScroll() override;

private:
    void updateContentSize();
    // Brings the cells in line with what the view shows now.
    void updateCells();
    void recycleCell(TableViewCell* cell);
    // Distance along the list, from its start, of a point in the container.
    float distanceFromStart(const Vec2& point) const;
    ssize_t indexAtDistance(float distance) const;
    bool isVertical() const { return _direction != Direction::HORIZONTAL; }
    void releaseTouchedCell();

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableDelegate = nullptr;
    VerticalFillOrder _fillOrder = VerticalFillOrder::TOP_DOWN;
    std::size_t _cellCount = 0;
    // Start of every row along the list and the total at the end (n + 1 entries).
    std::vector<float> _positions;
    std::map<ssize_t, TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _freedCells;
    TableViewCell* _touchedCell = nullptr;
    bool _loadedOnce = false;
    bool _updatingCells = false;
};

} // namespace stage
