// The pack list: geometry and view recycling first, then scrolling, then the
// finger (tap, drag, fling) and the per-frame motion.
#include "shop/SimpleHorizontalNode.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "shop/BaseListAdapter.h"
#include "shop/ListViewItemv2.h"
#include "shop/ShopItemSprite.h"
#include "shop/SimpleSprite.h"

using namespace stage;

namespace {

// The press and release of an entry view run under this tag so that one
// replaces the other.
constexpr int PRESS_ACTION_TAG = 0x5407;

// Zero counts as positive, so the result is always 1 or -1 and can be multiplied into a step as
// its direction.
float signOf(float value)
{
    return value < 0.f ? -1.f : 1.f;
}

} // namespace

// The node comes back autoreleased, so the caller has to add it to a parent or retain it. A failed
// init deletes the half-built node and yields null.
SimpleHorizontalNode* SimpleHorizontalNode::create(const Rect& rect, const std::string& focusFrameName, int spacing)
{
    auto* node = new SimpleHorizontalNode();
    if (node->initWithRect(rect, focusFrameName, spacing)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The adapter and the touch listener are the two objects this node retains itself. The entry
// views, pooled ones included, are children of _content and go with it.
SimpleHorizontalNode::~SimpleHorizontalNode()
{
    STAGE_SAFE_RELEASE_NULL(_adapter);
    STAGE_SAFE_RELEASE_NULL(_touchListener);
}

// Builds the chain clip, container, content, in which only _content slides sideways while the clip
// stays put. The size of an entry is taken from the focus frame, so that picture sets the whole
// geometry of the list. The zero anchor makes local coordinates run from 0 to the content size,
// which the touch tests rely on.
bool SimpleHorizontalNode::initWithRect(const Rect& rect, const std::string& focusFrameName, int spacing)
{
    if (!Sprite::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setContentSize(rect.size);
    setPosition(rect.origin);
    _spacing = spacing;

    Node* stencil = nullptr;
    if (SpriteFrame* blank = SpriteFrameCache::getInstance()->getSpriteFrameByName(STENCIL_FRAME)) {
        Sprite* sprite = Sprite::createWithSpriteFrame(blank);
        const Size frame = sprite->getContentSize();
        // An empty frame would make the scale a division by zero.
        if (frame.width > 0.f && frame.height > 0.f) {
            sprite->setScaleX(rect.size.width / frame.width);
            sprite->setScaleY(rect.size.height / frame.height);
        }
        stencil = sprite;
    } else {
        STAGE_LOG_WARN("SimpleHorizontalNode: no frame '%s'; the list clips to a plain box", STENCIL_FRAME);
        stencil = Node::create();
        stencil->setContentSize(rect.size);
    }
    stencil->setAnchorPoint(Vec2::ZERO);
    stencil->setPosition(Vec2::ZERO);
    _clip = ClippingNode::create(stencil);
    _container = Node::create();
    _content = Node::create();
    if (!_clip || !_container || !_content) return false;
    addChild(_clip);
    _clip->addChild(_container);
    _container->addChild(_content);

    _focus = SimpleSprite::create(focusFrameName);
    if (!_focus) return false;
    const Size focusSize = _focus->getContentSize();
    _itemWidth = static_cast<int>(focusSize.width);
    _itemHeight = static_cast<int>(focusSize.height);
    if (_itemWidth <= 0) {
        STAGE_LOG_ERROR("SimpleHorizontalNode: the focus frame '%s' has no width; the list shows nothing",
                        focusFrameName.c_str());
        // One point of width keeps the distance between entries above zero for the division in
        // visibleRange.
        _itemWidth = 1;
    }
    // Half an entry, rounded down by the integer division, is both the longest step of a drag or
    // motion and the margin by which visibleRange looks past each edge.
    _maxStep = static_cast<float>(_itemWidth / 2);
    // The views are added to the same parent without an order of their own, so the 10 keeps the
    // focus frame drawn above them, even above views created later.
    _content->addChild(_focus, 10);
    _focus->setVisible(false);
    return true;
}

// The listener is created on the first enter and used again on later ones. Its handlers capture
// this node as a plain pointer, so it must not stay registered once the node has left the scene;
// onExit sees to that. A cancelled touch ends the drag just as a lifted finger does.
void SimpleHorizontalNode::onEnter()
{
    Sprite::onEnter();
    if (!_touchListener) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event*) { return touchBegan(touch->getLocation()); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event*) { touchMoved(touch->getLocation()); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event*) { touchEnded(touch->getLocation()); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event*) { touchEnded(touch->getLocation()); };
    }
    if (!_touchListener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    scheduleUpdate();
}

void SimpleHorizontalNode::onExit()
{
    if (_touchListener && _touchListener->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
    unscheduleUpdate();
    Sprite::onExit();
}

// ---------------------------------------------------------------- geometry

int SimpleHorizontalNode::entryCount() const
{
    // No adapter and a negative size both count as an empty list, so callers need only one test.
    return _adapter ? std::max(_adapter->getSize(), 0) : 0;
}

float SimpleHorizontalNode::getContentX() const
{
    return _content ? _content->getPositionX() : 0.f;
}

void SimpleHorizontalNode::setContentX(float x)
{
    _content->setPositionX(x);
}

// Gives the centre of an entry in _content's coordinates, independent of scrolling. With entries
// 100 wide and a spacing of 4, entry 2 is centred at 2 * 104 + 50 = 258.
Vec2 SimpleHorizontalNode::getItemPosition(int index) const
{
    const int x = index * (_itemWidth + _spacing) + _itemWidth / 2;
    return Vec2(static_cast<float>(x), static_cast<float>(static_cast<int>(getContentSize().height) / 2));
}

// The limits bound where the content may rest, the boundaries how far it may be pulled for a
// moment. Offsets run from 0 down to negative values: ten entries of 100 with a spacing of 4 take
// 1036, so in a node 400 wide _limitMin is 400 - 1036 = -636. They depend on the entry count and
// must be computed again whenever it changes.
void SimpleHorizontalNode::computeLimits()
{
    const int n = entryCount();
    const float width = getContentSize().width;
    if (n <= 0) {
        _limitMin = _limitMax = _boundaryMin = _boundaryMax = 0.f;
        return;
    }
    const float total = static_cast<float>(n * _itemWidth + (n - 1) * _spacing);
    // A list that fits stays at 0; one a little wider than the node still
    // may not rest to the right of 0, or the two limits would cross and the
    // content would spring between them for ever.
    _limitMin = total < width - OVERSCROLL_MARGIN_PT ? 0.f : std::min(0.f, width - total);
    _limitMax = 0.f;
    _boundaryMin = _limitMin - OVERSCROLL_MARGIN_PT;
    _boundaryMax = OVERSCROLL_MARGIN_PT;
}

bool SimpleHorizontalNode::isOutOfLimits() const
{
    const float x = getContentX();
    return x < _limitMin || x > _limitMax;
}

// Turns an offset into the entries that need a view, with half an entry to spare on each side.
// With a width of 400, entries of 100, a spacing of 4 and x = -300, first is floor(250 / 104) = 2
// and last is floor(750 / 104) = 7. An empty list gives -1 for both.
void SimpleHorizontalNode::visibleRange(float x, int& first, int& last) const
{
    const int n = entryCount();
    if (n <= 0) {
        first = last = -1;
        return;
    }
    // Entries stand one item width plus the spacing apart.
    const float pitch = static_cast<float>(_itemWidth + _spacing);
    first = std::max(0, static_cast<int>(std::floor((-_maxStep - x) / pitch)));
    last = static_cast<int>(std::floor((getContentSize().width + _maxStep - x) / pitch));
    // Clamping last before first keeps the range valid and at least one entry long, even when the
    // content is pulled past an end.
    last = std::max(0, std::min(last, n - 1));
    first = std::min(first, last);
}

// ---------------------------------------------------------------- views

ShopItemSprite* SimpleHorizontalNode::takeView()
{
    // A hidden view is preferred to a new one. Pooled views are still children of _content, so
    // they need no retain and no second addChild. The result can be null when a new view cannot be
    // created.
    if (!_pool.empty()) {
        ShopItemSprite* view = _pool.back();
        _pool.pop_back();
        return view;
    }
    ShopItemSprite* view = ShopItemSprite::create(ShopItemSprite::SLOT_FRAME, 0);
    if (view) _content->addChild(view);
    return view;
}

// The pressed view is let go first, because releasePressedView starts a new animation that
// stopAllActions must then cancel; otherwise it would run on in a pooled view. The caller still
// has to take the view out of _views.
void SimpleHorizontalNode::hideView(ShopItemSprite* view)
{
    if (view == _pressedView) releasePressedView();
    view->stopAllActions();
    view->setScale(1.f);
    view->setVisible(false);
    _pool.push_back(view);
}

// A view from the pool still carries the picture, amount and place of its former entry, so all of
// them are set again before it is shown.
void SimpleHorizontalNode::bindView(ShopItemSprite* view, int index)
{
    ListViewItemv2* entry = _adapter ? _adapter->getItemAtPosition(index) : nullptr;
    if (entry) {
        view->setItemSpriteFrame(entry->getNormalFrameName());
        view->setAmount(entry->getItemAmount());
    }
    view->setPosition(getItemPosition(index));
    view->setTag(index);
    view->setVisible(true);
}

// Keeps the rule that _views[k] shows entry _first + k, which touchBegan uses to find the pressed
// entry. Going from 0..4 to 1..5, the views of 1 to 4 move down one slot, the view of 0 goes to
// the pool, and the last slot takes it out again for entry 5.
void SimpleHorizontalNode::syncViews(int first, int last)
{
    if (first < 0 || last < first) {
        for (ShopItemSprite* view : _views) hideView(view);
        _views.clear();
        _first = _last = -1;
        return;
    }
    // Views whose entry stays visible keep it; the others are recycled.
    std::vector<ShopItemSprite*> kept(static_cast<std::size_t>(last - first + 1), nullptr);
    for (std::size_t k = 0; k < _views.size(); ++k) {
        const int index = _first + static_cast<int>(k);
        if (_first >= 0 && index >= first && index <= last) kept[static_cast<std::size_t>(index - first)] = _views[k];
        else hideView(_views[k]);
    }
    // The gaps are filled only after the leaving views have been pooled, so those are used again
    // before new ones are made.
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (kept[k]) continue;
        kept[k] = takeView();
        if (kept[k]) bindView(kept[k], first + static_cast<int>(k));
    }
    kept.erase(std::remove(kept.begin(), kept.end(), nullptr), kept.end());
    _views.swap(kept);
    _first = first;
    _last = first + static_cast<int>(_views.size()) - 1;
}

void SimpleHorizontalNode::setAdapter(BaseListAdapter* adapter)
{
    // Retaining before releasing lets the same adapter be set again without being destroyed in
    // between.
    if (adapter) adapter->retain();
    STAGE_SAFE_RELEASE(_adapter);
    _adapter = adapter;
    for (ShopItemSprite* view : _views) hideView(view);
    _views.clear();
    _first = _last = -1;
    notifyDataSetChanged(true);
}

// Must be called after the adapter's entries change, since views and limits are not updated by
// themselves. With reset the list returns to its start and selects entry 0; without it the offset
// is kept where possible and the selection is clamped.
void SimpleHorizontalNode::notifyDataSetChanged(bool reset)
{
    // While this is set touchBegan refuses new touches, also during the selection callback below.
    _busy = true;
    stopMotion();
    endTracking();
    releasePressedView();
    const int n = entryCount();
    if (n <= 0) {
        setContentX(0.f);
        _directionState = DIRECTION_UNDECIDED;
        syncViews(-1, -1);
        _selectedIndex = -1;
        _count = 0;
        computeLimits();
        _focus->setVisible(false);
        _busy = false;
        return;
    }
    // The limits come first because the offset below is checked against the new boundary.
    computeLimits();
    if (reset) {
        _count = n;
        setContentX(0.f);
    } else {
        if (n < _count && getContentX() < _boundaryMin) setContentX(_boundaryMin);
        _count = n;
    }
    int first = 0;
    int last = 0;
    visibleRange(getContentX(), first, last);
    // Every view is rebound: the entries themselves may have changed.
    for (ShopItemSprite* view : _views) hideView(view);
    _views.clear();
    _first = _last = -1;
    syncViews(first, last);

    // If entry 7 was selected and five entries are left, the selection becomes 4.
    _selectedIndex = reset ? 0 : std::max(0, std::min(_selectedIndex, n - 1));
    moveFocusTo(_selectedIndex, false);
    // Hiding a pressed view above cancels the callback that would have shown the focus again, so
    // it is shown here.
    _focus->setVisible(true);
    // Called even if the index is the same as before, because the entry behind it may be a
    // different one. An empty list returns earlier and makes no call.
    if (_selectionCallback) _selectionCallback(_selectedIndex);
    _busy = false;
}

void SimpleHorizontalNode::moveFocusTo(int index, bool animated)
{
    // A move still running would go on pulling the focus towards its old entry.
    _focus->stopAllActions();
    if (animated) _focus->runAction(MoveTo::create(FOCUS_MOVE_SECONDS, getItemPosition(index)));
    else _focus->setPosition(getItemPosition(index));
}

void SimpleHorizontalNode::displayFocus(bool show)
{
    _focus->setVisible(show);
}

// ---------------------------------------------------------------- scrolling

void SimpleHorizontalNode::scroll(float step)
{
    // Drags and motions alike move the content through here, so clamping, recycling and the scroll
    // callback happen together. Reaching a boundary clears _speed, which is how an automatic
    // scroll in update learns that it can go no further.
    float x = getContentX() + step;
    if (step > 0.f) {
        _directionState = DIRECTION_RIGHT;
        if (x > _boundaryMax) {
            x = _boundaryMax;
            _speed = 0.f;
            _directionState = DIRECTION_UNDECIDED;
        }
    } else if (step < 0.f) {
        _directionState = DIRECTION_LEFT;
        if (x < _boundaryMin) {
            x = _boundaryMin;
            _speed = 0.f;
            _directionState = DIRECTION_UNDECIDED;
        }
    } else {
        _directionState = DIRECTION_UNDECIDED;
    }
    setContentX(x);
    int first = 0;
    int last = 0;
    visibleRange(x, first, last);
    // The views travel with _content, so nothing has to be done for them until the range of
    // entries changes.
    if (first != _first || last != _last) syncViews(first, last);
    if (_scrollCallback) _scrollCallback(_first, _last, step);
}

// The content stays where it stopped, possibly outside the limits, so callers that may be out
// there follow up with balanceScroll.
void SimpleHorizontalNode::stopMotion()
{
    _motion = MOTION_NONE;
    _speed = 0.f;
    _remaining = 0.f;
    _holdTime = 0.f;
}

// Also takes the list away from the finger: tracking ends, and further moves are ignored until a
// new touch. Inside the limits nothing else happens. Outside, with _limitMin at -636 and the
// content at -660, the spring has 24 to go in direction 1.
void SimpleHorizontalNode::balanceScroll()
{
    endTracking();
    releasePressedView();
    _pressPossible = false;
    const float x = getContentX();
    if (x < _limitMin) {
        _remaining = _limitMin - x;
        _direction = 1.f;
        _bounceTarget = _limitMin;
    } else if (x > _limitMax) {
        _remaining = x - _limitMax;
        _direction = -1.f;
        _bounceTarget = _limitMax;
    } else {
        return;
    }
    _motion = MOTION_BOUNCE;
    _speed = BOUNCE_SPEED_PT;
}

void SimpleHorizontalNode::scrollWithDistance(float distance)
{
    if (std::fabs(distance) < SIGNIFICANT_MOVE_PT) {
        scroll(distance);
        return;
    }
    _motion = MOTION_AUTO;
    // The target is kept beside the remaining distance so that the last step can land on it
    // without the rounding of the steps before.
    _autoTarget = getContentX() + distance;
    _direction = signOf(distance);
    _remaining = std::fabs(distance);
    // The speed is in points per update, not per second. A scroll of 600 with _maxStep at 50
    // therefore takes at least 12 updates.
    _speed = std::min(std::fabs(distance) / AUTO_SCROLL_FRAMES, _maxStep);
}

// The anchor is the place in the node where the entry's centre should land. In a node 400 wide,
// centring an entry at 362 asks for 200 - 362 = -162; entries near an end stop at the limit
// instead of the anchor.
void SimpleHorizontalNode::scrollToPosition(float anchor, float itemX)
{
    const float target = std::max(_limitMin, std::min(anchor - itemX, _limitMax));
    scrollWithDistance(target - getContentX());
}

void SimpleHorizontalNode::scrollItemAtIndexToCenter(int index)
{
    scrollToPosition(getContentSize().width / 2.f, getItemPosition(index).x);
}

void SimpleHorizontalNode::scrollItemAtIndexToLeft(int index)
{
    scrollToPosition(static_cast<float>(_spacing + _itemWidth / 2), getItemPosition(index).x);
}

void SimpleHorizontalNode::scrollItemAtIndexToRight(int index)
{
    scrollToPosition(getContentSize().width - static_cast<float>(_itemWidth / 2) + static_cast<float>(_spacing),
                     getItemPosition(index).x);
}

void SimpleHorizontalNode::scrollItemAtIndexToNearestVisible(int index)
{
    // An entry that already has a view counts as visible, even if an edge cuts it off.
    if (index >= _first && index <= _last) return;
    const float itemX = getItemPosition(index).x;
    auto clamp = [this](float x) { return std::max(_limitMin, std::min(x, _limitMax)); };
    // Both ways are clamped to the limits before they are compared, so the choice rests on the
    // distance really travelled. At offset 0 in a node 400 wide, with entries of 100 and a spacing
    // of 4, entry 6 at 674 needs -620 to the left edge but -320 to the right, so the right wins.
    const float toLeft = clamp(static_cast<float>(_spacing + _itemWidth / 2) - itemX) - getContentX();
    const float toRight = clamp(getContentSize().width - static_cast<float>(_itemWidth / 2) +
                                static_cast<float>(_spacing) - itemX) - getContentX();
    scrollWithDistance(std::fabs(toLeft) < std::fabs(toRight) ? toLeft : toRight);
}

// For selection from code: an index out of range is ignored, the selection callback runs only on a
// change, and the item callback, which belongs to taps, is not called. The scroll to the centre
// happens even for the entry already selected.
void SimpleHorizontalNode::selectItemAtIndex(int index)
{
    if (index < 0 || index >= entryCount()) return;
    if (index != _selectedIndex) {
        _selectedIndex = index;
        moveFocusTo(index, false);
        if (_selectionCallback) _selectionCallback(index);
    }
    scrollItemAtIndexToCenter(index);
}

// ---------------------------------------------------------------- the finger

void SimpleHorizontalNode::resetTracking(float x)
{
    // Runs in the middle of a drag too, after a pause or a turn, so that the fling speed covers
    // only the last stretch. _pressX is left alone, because a tap is measured from the first
    // contact.
    _tracking = true;
    _startX = x;
    _lastX = x;
    _trackTime = 0.f;
    _lastMoveTime = 0.f;
    _moveCount = 0;
    _directionState = DIRECTION_UNDECIDED;
}

void SimpleHorizontalNode::endTracking()
{
    _tracking = false;
}

// Clearing _pressedView first makes a second call do nothing. The focus, hidden when the press
// began, comes back only after the view has shrunk to its normal size.
void SimpleHorizontalNode::releasePressedView()
{
    if (!_pressedView) return;
    ShopItemSprite* view = _pressedView;
    _pressedView = nullptr;
    view->stopActionByTag(PRESS_ACTION_TAG);
    Action* release = Sequence::create(ScaleTo::create(PRESS_SECONDS, 1.f),
                                       CallFunc::create([this] { _focus->setVisible(_selectedIndex >= 0); }), nullptr);
    release->setTag(PRESS_ACTION_TAG);
    view->runAction(release);
}

// Returning false leaves the touch to other listeners; returning true claims it for this list. A
// touch between two entries is claimed as well and can drag, but it cannot become a tap.
bool SimpleHorizontalNode::touchBegan(const Vec2& location)
{
    if (_busy || entryCount() <= 0 || !isVisible()) return false;
    const Vec2 local = convertToNodeSpace(location);
    const Size size = getContentSize();
    if (local.x < 0.f || local.y < 0.f || local.x > size.width || local.y > size.height) return false;

    resetTracking(location.x);
    _pressX = location.x;
    _pressPossible = false;
    _pressedIndex = -1;
    // The views are placed in content coordinates, so the scroll offset is taken out. A touch at
    // 120 with the content at -300 becomes 420, which lies in entry 4 when entries are 100 wide
    // and 104 apart (416 to 516).
    const Vec2 inContent(local.x - getContentX(), local.y);
    for (std::size_t k = 0; k < _views.size(); ++k) {
        const Vec2 at = _views[k]->getPosition();
        const Rect box(at.x - _itemWidth / 2.f, at.y - _itemHeight / 2.f, static_cast<float>(_itemWidth),
                       static_cast<float>(_itemHeight));
        if (!box.containsPoint(inContent)) continue;
        stopMotion();
        _pressPossible = true;
        _pressedIndex = _first + static_cast<int>(k);
        _pressedView = _views[k];
        _focus->setVisible(false);
        _pressedView->stopActionByTag(PRESS_ACTION_TAG);
        Action* press = ScaleTo::create(PRESS_SECONDS, PRESS_SCALE);
        press->setTag(PRESS_ACTION_TAG);
        _pressedView->runAction(press);
        break;
    }
    return true;
}

void SimpleHorizontalNode::touchMoved(const Vec2& location)
{
    if (!_tracking) return;
    const Vec2 local = convertToNodeSpace(location);
    const Size size = getContentSize();
    if (local.x < 0.f || local.y < 0.f || local.x > size.width || local.y > size.height) {
        // The finger left the list: it lets go here.
        balanceScroll();
        // Tracking has ended even if no spring was needed, so lifting the finger later starts no
        // fling.
        return;
    }
    const float x = location.x;
    const float delta = x - _lastX;
    // A pause starts the measurement afresh, as its idle time would otherwise lower the fling
    // speed. The direction is undecided after it, so this move does not count as significant.
    if (_trackTime - _lastMoveTime >= TRACKING_RESET_S) {
        resetTracking(x);
    } else if (_directionState == DIRECTION_UNDECIDED) {
        _directionState = delta < 0.f ? DIRECTION_LEFT : DIRECTION_RIGHT;
    } else if ((_directionState == DIRECTION_LEFT && delta > 0.f) ||
               (_directionState == DIRECTION_RIGHT && delta < 0.f)) {
        // After a turn the distance must be measured from the turning point, or the way back would
        // cancel the way there. The reset clears the direction, so it is set again at once.
        resetTracking(x);
        _directionState = delta < 0.f ? DIRECTION_LEFT : DIRECTION_RIGHT;
    }
    const bool significant = (_directionState == DIRECTION_LEFT && delta <= -SIGNIFICANT_MOVE_PT) ||
                             (_directionState == DIRECTION_RIGHT && delta >= SIGNIFICANT_MOVE_PT);
    // Only such moves count towards a fling, and the first one turns a press into a drag.
    if (significant) {
        _lastMoveTime = _trackTime;
        ++_moveCount;
        if (_pressPossible) {
            _pressPossible = false;
            releasePressedView();
        }
    }
    _lastX = x;
    // scroll overwrites the direction, setting it to undecided at a boundary, so the finger's own
    // is saved across the call.
    const int state = _directionState;
    // A jump of 80 with _maxStep at 50 moves the content by 50. The other 30 are not made up
    // later, since _lastX already holds the new place. The scroll callback may end tracking, for
    // example by refilling the list, hence the test after it.
    scroll(std::max(-_maxStep, std::min(delta, _maxStep)));
    // The step's own direction bookkeeping does not decide the finger's.
    if (_tracking && state != DIRECTION_UNDECIDED) _directionState = state;
}

void SimpleHorizontalNode::touchEnded(const Vec2&)
{
    // Measured up to the last move, not to the point of release, and from the latest tracking
    // reset.
    const float total = _lastX - _startX;
    // A tap is judged from where the finger went down: a slow drag, whose
    // tracking starts afresh on every pause, is no tap however slow.
    if (_pressPossible && _pressedView && std::fabs(_lastX - _pressX) < TAP_DISTANCE_PT) {
        const int index = _pressedIndex;
        _currentFocusedItem = index;
        _selectedIndex = index;
        // The press is wound up before the callbacks run, so a callback that refills or scrolls
        // the list starts from a settled state.
        stopMotion();
        endTracking();
        releasePressedView();
        _pressPossible = false;
        moveFocusTo(index, true);
        if (_selectionCallback) _selectionCallback(index);
        if (_itemCallback) _itemCallback(index);
        // Springing back takes precedence over centring, as only one motion can run at a time.
        if (isOutOfLimits()) balanceScroll();
        else if (_centerSelectedItem) scrollItemAtIndexToCenter(index);
        return;
    }
    releasePressedView();
    _pressPossible = false;
    if (!_tracking) return;
    endTracking();
    if (isOutOfLimits()) {
        balanceScroll();
        return;
    }
    // Besides asking for enough moves, this guards the division by the tracking time.
    if (_trackTime > 0.f && _moveCount > FLING_MIN_MOVES) {
        const float velocity = total / _trackTime;
        if (std::fabs(velocity) > FLING_MIN_SPEED_PT_S) {
            _motion = MOTION_FLING;
            // At 1500 points a second the fling starts with 30 points per update, if _maxStep
            // allows it. With five counted moves it holds that speed for 1.5 / 5 = 0.3 seconds
            // before slowing down.
            _speed = std::min(std::fabs(velocity) / 50.f, _maxStep);
            _holdTime = std::fabs(velocity) / 1000.f / static_cast<float>(_moveCount);
            _deceleration = std::max(_speed / 30.f, 4.f * BOUNCE_DECELERATION_PT);
            _direction = signOf(velocity);
        }
    }
}

// ---------------------------------------------------------------- per frame

void SimpleHorizontalNode::update(float dt)
{
    // The tracking clock advances with the updates, while the motions below move a fixed step per
    // update whatever dt is.
    if (_tracking) _trackTime += dt;
    switch (_motion) {
    case MOTION_AUTO: {
        const float step = std::min(_speed, _remaining);
        scroll(step * _direction);
        _remaining -= step;
        // With a speed of 50 the scroll finishes once less than 25 remain, jumping the rest. A
        // speed of zero, left by a boundary or by a _maxStep of 0, must end it as well, or it
        // would never finish.
        if (_remaining < _speed / 2.f || isOutOfLimits() || _speed <= 0.f) {
            // Close enough: the scroll ends on its target itself.
            if (!isOutOfLimits() && _remaining < _speed / 2.f) scroll(_autoTarget - getContentX());
            stopMotion();
            // A scroll asked past the ends springs back.
            if (isOutOfLimits()) balanceScroll();
        }
        break;
    }
    case MOTION_FLING: {
        scroll(_speed * _direction);
        const float x = getContentX();
        // scroll clamps to the boundaries, so touching one means the fling has used up the
        // overscroll margin and has to spring back.
        if (x <= _boundaryMin || x >= _boundaryMax) {
            stopMotion();
            balanceScroll();
            break;
        }
        // The hold time runs out in seconds, but the slowing after it is per update.
        if (_holdTime > 0.f) _holdTime -= dt;
        else _speed -= _deceleration;
        if (_speed < 0.f) {
            stopMotion();
            if (isOutOfLimits()) balanceScroll();
        }
        break;
    }
    case MOTION_BOUNCE: {
        float step = _speed;
        // _remaining counts down to the limit: with 24 to go and a speed of 10, the first update
        // leaves 14.
        _remaining -= _speed;
        bool done = false;
        if (_remaining < 0.f) {
            step += _remaining;
            done = true;
        }
        // The last step lands on the limit itself, not a rounding short of it.
        if (done || _remaining <= 0.f) {
            scroll(_bounceTarget - getContentX());
            stopMotion();
            break;
        }
        scroll(step * _direction);
        // A spring that ran out of speed still reaches the limit.
        _speed = std::max(_speed - BOUNCE_DECELERATION_PT, 1.f);
        break;
    }
    default:
        break;
    }
}
