/*
 * Scrolls one container node behind a view rectangle by moving its position, which is the content
 * offset. A finger's drag, a timed animation or inertia after a release moves it; update leaves
 * the content to the finger first, then runs the animation, then the inertia. All three go through
 * applyOffset, which also tells the delegate. clampedOffset supplies the limits, and
 * relocateContainer starts a bounce back when the content rests outside them. onEnter hooks up
 * touches and updates, and onExit drops any gesture or movement.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace stage {

namespace {

// A finger has to travel this far (world points) before a touch counts as a
// drag; shorter wobbles stay taps and do not scroll.
constexpr float TAP_SLOP_POINTS = 7.f;
// Past the ends the content follows the finger at this fraction of its
// movement, so an over-pull feels like stretching.
constexpr float DRAG_RESISTANCE_PAST_END = 0.5f;
// Inertia keeps this share of its speed every frame.
constexpr float DECELERATION_PER_FRAME = 0.95f;
// Past the ends inertia is braked much harder before the bounce back.
constexpr float PAST_END_DECELERATION_PER_FRAME = 0.6f;
// Inertia below this speed (points a frame) stops.
constexpr float STOP_SPEED_POINTS_PER_FRAME = 0.5f;
// A release this many frames after the last drag step keeps no speed: the
// finger had come to rest.
constexpr int RELEASE_SPEED_FRAMES = 3;
// Seconds the content takes to spring back inside its limits.
constexpr float BOUNCE_BACK_SECONDS = 0.2f;
constexpr float FRAMES_PER_SECOND = 60.f;
constexpr float DEFAULT_VIEW_POINTS = 200.f;

bool isShownOnScreen(const Node* node)
{
    // A node's own flag says nothing about a hidden ancestor, so the whole chain is walked.
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    auto* view = new ScrollView();
    if (view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::~ScrollView()
{
    // The listener's callbacks hold a bare this, so the dispatcher must drop it before the view is
    // gone. The release then gives back the reference taken in initWithViewSize.
    if (_touchListener) {
        if (_touchListener->isRegistered()) {
            if (EventDispatcher* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(_touchListener);
        }
        _touchListener->release();
    }
    STAGE_SAFE_RELEASE(_container);
}

bool ScrollView::init()
{
    return initWithViewSize(Size(DEFAULT_VIEW_POINTS, DEFAULT_VIEW_POINTS));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    // Not Layer::init: a layer takes the window's size, a scroll view its view's.
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setViewSize(viewSize);
    if (!container) {
        container = Layer::create();
        if (!container) return false;
        container->setContentSize(viewSize);
    }
    setContainer(container);

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    // The map's tap recogniser lies under its scroll view and must see the same touches.
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    return true;
}

void ScrollView::setViewSize(const Size& size)
{
    _viewSize = Size(std::max(0.f, size.width), std::max(0.f, size.height));
    // The base version is named because this class's own setContentSize resizes the container
    // instead of the view.
    Node::setContentSize(_viewSize);
}

void ScrollView::setContainer(Node* container)
{
    if (!container || container == _container) return;
    if (_container) {
        removeChild(_container, true);
        _container->release();
    }
    _container = container;
    // Held by its own reference as well as being a child. With the anchor and position set to the
    // bottom-left corner below, the container's position is directly the content offset.
    _container->retain();
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _container->setPosition(Vec2::ZERO);
    addChild(_container);
}

void ScrollView::setContentSize(const Size& size)
{
    if (!_container) return;
    _container->setContentSize(size);
}

const Size& ScrollView::getContentSize() const
{
    return _container ? _container->getContentSize() : _viewSize;
}

Vec2 ScrollView::getContentOffset() const
{
    return _container ? _container->getPosition() : Vec2::ZERO;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, ANIMATED_SCROLL_SECONDS);
        return;
    }
    // A caller's offset is not clamped, so one beyond the ends stays there until a gesture or
    // relocateContainer brings it back.
    stopScrolling();
    applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds)
{
    stopScrolling();
    if (seconds <= 0.f) {
        applyOffset(offset);
        return;
    }
    _animating = true;
    _animationFrom = getContentOffset();
    _animationTo = offset;
    _animationElapsed = 0.f;
    _animationDuration = seconds;
}

void ScrollView::applyOffset(const Vec2& offset)
{
    if (!_container) return;
    _container->setPosition(offset);
    didScroll();
}

void ScrollView::didScroll()
{
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

Vec2 ScrollView::minContainerOffset() const
{
    if (!_container) return Vec2::ZERO;
    const Size& size = _container->getContentSize();
    // Offsets run from this value up to zero. A view 200 wide with content 300 wide at scale 2
    // gives 200 - 600 = -400. Content 150 wide at scale 1 would give 50, which min turns into 0,
    // so the lower limit never exceeds the upper one in clampedOffset.
    return Vec2(std::min(0.f, _viewSize.width - size.width * _container->getScaleX()),
                std::min(0.f, _viewSize.height - size.height * _container->getScaleY()));
}

Vec2 ScrollView::maxContainerOffset() const
{
    return Vec2::ZERO;
}

Vec2 ScrollView::clampedOffset(const Vec2& offset) const
{
    Vec2 lo = minContainerOffset();
    Vec2 hi = maxContainerOffset();
    Vec2 out = offset;
    // An axis that the direction does not scroll passes through unchanged, so an offset on it does
    // not count as outside.
    if (_direction == Direction::HORIZONTAL || _direction == Direction::BOTH) out.x = std::clamp(out.x, lo.x, hi.x);
    if (_direction == Direction::VERTICAL || _direction == Direction::BOTH) out.y = std::clamp(out.y, lo.y, hi.y);
    return out;
}

void ScrollView::relocateContainer()
{
    Vec2 offset = getContentOffset();
    Vec2 inside = clampedOffset(offset);
    if (inside != offset) setContentOffsetInDuration(inside, BOUNCE_BACK_SECONDS);
}

void ScrollView::stopScrolling()
{
    _animating = false;
    _decelerating = false;
    _velocity = Vec2::ZERO;
}

void ScrollView::setZoomScale(float scale)
{
    if (!_container || scale <= 0.f) return;
    if (_container->getScaleX() == scale && _container->getScaleY() == scale) return;
    _container->setScale(scale);
    if (_delegate) _delegate->scrollViewDidZoom(this);
}

float ScrollView::getZoomScale() const
{
    return _container ? _container->getScaleX() : 1.f;
}

void ScrollView::setTouchEnabled(bool enabled)
{
    _touchEnabled = enabled;
    if (_touchListener) _touchListener->setEnabled(enabled);
    if (!enabled) {
        // A drag under way is forgotten: a _dragging left set would hold up update, and a _touch
        // left set would refuse new fingers.
        _touch = nullptr;
        _dragging = false;
    }
}

Rect ScrollView::getViewRect() const
{
    return getNodeToWorldTransform().apply(Rect(Vec2::ZERO, _viewSize));
}

bool ScrollView::isNodeVisible(Node* node) const
{
    if (!node) return false;
    Rect box = node->getNodeToWorldTransform().apply(Rect(Vec2::ZERO, node->getContentSize()));
    return getViewRect().intersectsRect(box);
}

void ScrollView::onEnter()
{
    Layer::onEnter();
    if (_touchListener && !_touchListener->isRegistered()) {
        if (EventDispatcher* d = Director::getInstance()->getEventDispatcher())
            d->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    scheduleUpdate();
}

void ScrollView::onExit()
{
    unscheduleUpdate();
    // The finger's gesture is lost with the view; a later entry starts clean.
    _touch = nullptr;
    _dragging = false;
    stopScrolling();
    Layer::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    (void)event;
    // A non-null _touch means a finger is already tracked, so a second one is refused until that
    // touch ends.
    if (!touch || !_touchEnabled || !_container || _touch || !isShownOnScreen(this)) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    _touch = touch;
    _dragging = true;
    _touchMoved = false;
    _lastDragPoint = touch->getLocation();
    _dragVelocity = Vec2::ZERO;
    _framesSinceDragStep = 0;
    // A finger on the content stops any fling or bounce under it.
    stopScrolling();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    (void)event;
    if (!touch || touch != _touch || !_dragging) return;
    if (!_touchMoved) {
        // The distance is from the start point, not the last one, so a slow drag still adds up to
        // the threshold. _lastDragPoint holds the first point until then, and the first step makes
        // up the whole distance.
        if (touch->getLocation().distance(touch->getStartLocation()) < TAP_SLOP_POINTS) return;
        _touchMoved = true;
    }
    // The finger's step in this node's space (the view may be scaled or mirrored).
    AffineTransform toNode = getWorldToNodeTransform();
    Vec2 step = toNode.apply(touch->getLocation()) - toNode.apply(_lastDragPoint);
    _lastDragPoint = touch->getLocation();
    if (_direction == Direction::HORIZONTAL) step.y = 0.f;
    if (_direction == Direction::VERTICAL) step.x = 0.f;
    if (_direction == Direction::NONE) step = Vec2::ZERO;

    Vec2 offset = getContentOffset();
    Vec2 target = offset + step;
    // With the end at offset 0, a step of 10 from -4 gives target 6 and inside 0; with bouncing
    // the content moves only 5, to 1. The whole step is halved, even in a pull back that still
    // ends outside.
    Vec2 inside = clampedOffset(target);
    if (!_bounceable) {
        target = inside;
    } else {
        // Beyond the ends the content lags behind the finger.
        if (target.x != inside.x) target.x = offset.x + step.x * DRAG_RESISTANCE_PAST_END;
        if (target.y != inside.y) target.y = offset.y + step.y * DRAG_RESISTANCE_PAST_END;
    }
    // The speed is what the content really moved, after clamping or resistance, so a drag held
    // against a hard end leaves none to fling with.
    _dragVelocity = target - offset;
    _framesSinceDragStep = 0;
    if (target != offset) applyOffset(target);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    (void)event;
    if (!touch || touch != _touch) return;
    _touch = nullptr;
    _dragging = false;
    // The frame count comes from update. A fling skips the relocation here because update does it
    // once the speed has run out.
    if (_touchMoved && _framesSinceDragStep <= RELEASE_SPEED_FRAMES &&
        _dragVelocity.length() >= STOP_SPEED_POINTS_PER_FRAME) {
        _velocity = _dragVelocity;
        _decelerating = true;
        return;
    }
    relocateContainer();
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    // A cancelled touch counts as a release, so the content can still fling or spring back and is
    // not left outside its ends.
    onTouchEnded(touch, event);
}

void ScrollView::update(float dt)
{
    if (_dragging) {
        ++_framesSinceDragStep;
        return;
    }
    if (_animating) {
        _animationElapsed += dt;
        float t = _animationDuration > 0.f ? std::min(1.f, _animationElapsed / _animationDuration) : 1.f;
        // Cleared before applyOffset, whose delegate may start another animation; clearing it
        // afterwards would cancel that one.
        if (t >= 1.f) _animating = false;
        applyOffset(_animationFrom + (_animationTo - _animationFrom) * t);
        return;
    }
    if (!_decelerating) return;

    Vec2 offset = getContentOffset();
    // At 60 frames a second the factor is 1; a dt of 1/30 s moves the content by twice the speed
    // in one update.
    Vec2 target = offset + _velocity * (dt * FRAMES_PER_SECOND);
    Vec2 inside = clampedOffset(target);
    if (!_bounceable && inside != target) {
        // The content stops dead at its ends.
        if (inside.x != target.x) _velocity.x = 0.f;
        if (inside.y != target.y) _velocity.y = 0.f;
        target = inside;
    }
    _velocity *= DECELERATION_PER_FRAME;
    // With bouncing off, target equals inside by now and these brakes do nothing. Otherwise a
    // speed of 10 past an end drops to 10 * 0.95 * 0.6 = 5.7.
    if (inside.x != target.x) _velocity.x *= PAST_END_DECELERATION_PER_FRAME;
    if (inside.y != target.y) _velocity.y *= PAST_END_DECELERATION_PER_FRAME;
    if (target != offset) applyOffset(target);
    // Inside the ends a speed of 10 falls below 0.5 after 59 updates. Content that stopped past an
    // end is then brought back by the timed animation.
    if (_velocity.length() < STOP_SPEED_POINTS_PER_FRAME) {
        _decelerating = false;
        _velocity = Vec2::ZERO;
        relocateContainer();
    }
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    if (!_clippingToBounds || !renderer) {
        Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    AffineTransform nodeToWorld = getNodeToParentTransform().concat(parentTransform);
    // The clip box needs the parent's transform as well as the node's own to be in world space.
    // The early returns come before the push, so each pushClip is matched by the popClip below.
    renderer->pushClip(getGlobalZOrder(), nodeToWorld.apply(Rect(Vec2::ZERO, _viewSize)));
    Layer::visit(renderer, parentTransform, parentFlags);
    renderer->popClip();
}

} // namespace stage
