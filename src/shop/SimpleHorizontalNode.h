#pragma once
// A clipped, horizontally scrolling list of entry views: a drag moves it, a
// quick swipe carries on with momentum, its edges give 60 points and spring
// back, views leaving the clip are recycled for entries coming in, a focus
// frame marks the selected entry and a short tap selects one. The shop's pack
// list.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/Sprite.h"

namespace stage {
class ClippingNode;
class EventListenerTouchOneByOne;
class Touch;
}

class BaseListAdapter;
class ShopItemSprite;
class SimpleSprite;

class SimpleHorizontalNode : public stage::Sprite {
public:
    static constexpr const char* STENCIL_FRAME = "BLANK.png";
    // How far the content may be dragged past either end.
    static constexpr float OVERSCROLL_MARGIN_PT = 60.f;
    // The spring back: start speed and its loss, points per frame.
    static constexpr float BOUNCE_SPEED_PT = 7.f;
    static constexpr float BOUNCE_DECELERATION_PT = 7.f / 30.f;
    // A move of at least this much in the finger's direction is significant:
    // it cancels a press and counts towards a fling.
    static constexpr float SIGNIFICANT_MOVE_PT = 8.f;
    // A pause this long between significant moves starts the tracking afresh.
    static constexpr float TRACKING_RESET_S = 0.084f;
    // A release that moved less than this from the tracking start is a tap.
    static constexpr float TAP_DISTANCE_PT = 20.f;
    // A release faster than this (points per second) after more than
    // FLING_MIN_MOVES significant moves flings.
    static constexpr float FLING_MIN_SPEED_PT_S = 150.f;
    static constexpr int FLING_MIN_MOVES = 2;
    // scrollWithDistance: shorter distances are one step, longer ones an
    // automatic scroll taking this many frames (at most max step a frame).
    static constexpr float AUTO_SCROLL_FRAMES = 15.f;
    static constexpr float PRESS_SCALE = 0.7f;
    static constexpr float PRESS_SECONDS = 0.1f;
    static constexpr float FOCUS_MOVE_SECONDS = 0.1f;

    enum MOTION { MOTION_NONE = 0, MOTION_AUTO = 1, MOTION_FLING = 2, MOTION_BOUNCE = 3 };
    enum DIRECTION_STATE { DIRECTION_LEFT = 0, DIRECTION_RIGHT = 1, DIRECTION_UNDECIDED = 2 };

    using IndexCallback = std::function<void(int index)>;
    using ScrollCallback = std::function<void(int first, int last, float step)>;

    // The list sized to `rect` (placed at its origin), its items the size of
    // the focus frame, `spacing` points apart.
    static SimpleHorizontalNode* create(const stage::Rect& rect, const std::string& focusFrameName, int spacing);
    ~SimpleHorizontalNode() override;
    bool initWithRect(const stage::Rect& rect, const std::string& focusFrameName, int spacing);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Retains the adapter and shows its entries from the first.
    void setAdapter(BaseListAdapter* adapter);
    BaseListAdapter* getAdapter() const { return _adapter; }
    // Rebuilds the views for the adapter's entries, keeping the position.
    void notifyDataSetChanged() { notifyDataSetChanged(false); }
    void notifyDataSetChanged(bool reset);

    void selectItemAtIndex(int index);
    void scrollToItemAtIndex(int index) { scrollItemAtIndexToCenter(index); }
    void scrollItemAtIndexToCenter(int index);
    void scrollItemAtIndexToLeft(int index);
    void scrollItemAtIndexToRight(int index);
    void scrollItemAtIndexToNearestVisible(int index);
    void scrollWithDistance(float distance);
    void scrollToPosition(float anchor, float itemX);
    // Moves the content by one step (clamped to the overscroll boundary) and
    // updates the visible views.
    void scroll(float step);
    // Springs the content back inside its limits when it is outside.
    void balanceScroll();

    // The index of the last tapped entry; -1 before any tap.
    int getCurrentFocusedItem() const { return _currentFocusedItem; }
    // The entry the focus frame marks (-1 for an empty list).
    int getSelectedIndex() const { return _selectedIndex; }
    void displayFocus(bool show);

    void setSelectionCallback(IndexCallback callback) { _selectionCallback = std::move(callback); }
    void setItemCallback(IndexCallback callback) { _itemCallback = std::move(callback); }
    void setScrollCallback(ScrollCallback callback) { _scrollCallback = std::move(callback); }
    void setCenterSelectedItem(bool center) { _centerSelectedItem = center; }

    // Touch entry points, in world points (the listener calls them).
    bool touchBegan(const stage::Vec2& location);
    void touchMoved(const stage::Vec2& location);
    void touchEnded(const stage::Vec2& location);

    // ---- what tests and the state file read
    float getContentX() const;
    float getLimitMin() const { return _limitMin; }
    float getLimitMax() const { return _limitMax; }
    float getBoundaryMin() const { return _boundaryMin; }
    float getBoundaryMax() const { return _boundaryMax; }
    int getFirst() const { return _first; }
    int getLast() const { return _last; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getSpacing() const { return _spacing; }
    float getMaxStep() const { return _maxStep; }
    int getMotion() const { return _motion; }
    bool getIsTracking() const { return _tracking; }
    const std::vector<ShopItemSprite*>& getVisibleViews() const { return _views; }
    std::size_t getPoolSize() const { return _pool.size(); }
    // The position of entry `index` on the content node.
    stage::Vec2 getItemPosition(int index) const;
    SimpleSprite* getFocusFrame() const { return _focus; }
    bool isOutOfLimits() const;

protected:
    SimpleHorizontalNode() = default;

private:
    int entryCount() const;
    void computeLimits();
    void visibleRange(float x, int& first, int& last) const;
    // Makes the views show entries first .. last (views[k] is entry first + k).
    void syncViews(int first, int last);
    ShopItemSprite* takeView();
    void bindView(ShopItemSprite* view, int index);
    void hideView(ShopItemSprite* view);
    void stopMotion();
    void resetTracking(float x);
    void endTracking();
    void releasePressedView();
    void moveFocusTo(int index, bool animated);
    void setContentX(float x);

    stage::ClippingNode* _clip = nullptr;
    stage::Node* _container = nullptr;
    stage::Node* _content = nullptr;
    SimpleSprite* _focus = nullptr;
    BaseListAdapter* _adapter = nullptr;
    stage::EventListenerTouchOneByOne* _touchListener = nullptr;

    int _itemWidth = 0;
    int _itemHeight = 0;
    int _spacing = 0;
    std::vector<ShopItemSprite*> _views;
    std::vector<ShopItemSprite*> _pool;
    int _first = -1;
    int _last = -1;
    int _count = 0;
    float _limitMin = 0.f;
    float _limitMax = 0.f;
    float _boundaryMin = 0.f;
    float _boundaryMax = 0.f;
    float _maxStep = 0.f;

    int _motion = MOTION_NONE;
    float _speed = 0.f;
    float _direction = 0.f;
    float _remaining = 0.f;
    float _holdTime = 0.f;
    float _deceleration = 0.f;
    float _bounceTarget = 0.f;
    float _autoTarget = 0.f;

    bool _tracking = false;
    float _startX = 0.f;
    float _pressX = 0.f;
    float _lastX = 0.f;
    float _trackTime = 0.f;
    float _lastMoveTime = 0.f;
    int _moveCount = 0;
    int _directionState = DIRECTION_UNDECIDED;

    ShopItemSprite* _pressedView = nullptr;
    int _pressedIndex = -1;
    bool _pressPossible = false;

    int _selectedIndex = -1;
    int _currentFocusedItem = -1;
    bool _centerSelectedItem = true;
    IndexCallback _selectionCallback;
    IndexCallback _itemCallback;
    ScrollCallback _scrollCallback;
    bool _busy = false;
};
