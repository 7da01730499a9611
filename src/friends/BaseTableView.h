#pragma once
// The base of the friends' tables: a layer that owns one vertical table view
// and answers it as data source and delegate. One row per record of the
// friends list; the subclasses draw the rows. Rebuilt cells lose all their
// children first, so a reused cell never shows a former row.
#include <sys/types.h>

#include "engine/core/Geometry.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"

namespace stage {
class Menu;
class MenuItemSprite;
}

class BaseTableView : public stage::Layer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    static constexpr int TABLE_VIEW_TAG = 4;
    // The table view is this much narrower and lower than the area.
    static constexpr float TABLE_WIDTH_INSET = 20.f;
    static constexpr float TABLE_HEIGHT_INSET = 10.f;
    static constexpr float DEFAULT_ROW_HEIGHT = 60.f;
    static constexpr const char* NAME_FONT = "BerlinSansFBDemi-Bold.ttf";

    ~BaseTableView() override;

    virtual void createUI();

    void scrollViewDidScroll(stage::ScrollView* view) override;
    void scrollViewDidZoom(stage::ScrollView* view) override;
    void tableCellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;
    stage::TableViewCell* tableCellAtIndex(stage::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(stage::TableView* table) override;

    const stage::Vector<stage::Ref*>& getFriends() const { return _friends; }
    virtual void setFriends(const stage::Vector<stage::Ref*>& friends) { _friends = friends; }
    stage::TableView* getTableView() const { return _tableView; }
    void setTableView(stage::TableView* table) { _tableView = table; }
    const stage::Size& getSize() const { return _size; }

protected:
    BaseTableView() = default;
    bool initWithSize(const stage::Size& size);
    // Makes the table view (replacing one made before) at `place`.
    void buildTableView(const stage::Vec2& place);
    // A cell for row `idx`: a reused one emptied, or a new one; the subclass
    // fills it in fillCell.
    virtual void fillCell(stage::TableViewCell* cell, ssize_t idx);
    // A label in the names' font, or null (logged by the font cache).
    static stage::Node* addText(stage::Node* parent, const std::string& text, float size, const stage::Vec2& place,
                                const stage::Vec2& anchor);

    stage::Size _size;
    stage::Vector<stage::Ref*> _friends;
    stage::TableView* _tableView = nullptr;
};
