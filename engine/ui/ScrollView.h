#pragma once
// A window onto a larger container node: the finger drags the container
// (with inertia after release and a bounce back from past the ends), code can
// set or animate the offset, and only the view's rectangle is drawn. Its touch
// listener claims touches inside the view but never swallows them, so
// listeners under it see the same gestures. Placed by its bottom-left corner,
// like a layer.
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace stage {

class Event;
class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset (drag, inertia, bounce, code).
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // Seconds an animated setContentOffset takes.
    static constexpr float ANIMATED_SCROLL_SECONDS = 0.15f;

    static ScrollView* create();
    // `container` null makes an empty one; it is placed at offset (0, 0).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // The visible rectangle, in this node's points; also its own content box.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // The scrolled node; replaces (and removes) the previous one.
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }
    // The size of the scrolled content (the container's content size). The
    // view's own box stays its view size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }

    // The container's position. Set by code it may lie outside the limits;
    // `animated` moves there over ANIMATED_SCROLL_SECONDS.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // Moves there over `seconds` (at once for 0 or less).
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    // The offsets that show the content's far end (min) and its start (max, (0, 0)).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    // Scales the container about the view's bottom-left corner.
    void setZoomScale(float scale);
    float getZoomScale() const;

    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // With bounce the content can be dragged past its ends and springs back;
    // without, it stops at them.
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    // A finger is down on the view.
    bool isDragging() const { return _dragging; }
    // The finger moved far enough to count as a drag rather than a tap.
    bool isTouchMoved() const { return _touchMoved; }
    // Inertia, a bounce or an animated offset is moving the container.
    bool isScrolling() const { return _decelerating || _animating; }
    // The view's rectangle in world points.
    Rect getViewRect() const;
    // Whether `node` (a descendant of the container) overlaps the view.
    bool isNodeVisible(Node* node) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

    // The listener's handlers; subclasses extend them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    ScrollView() = default;
    // Every offset change ends here; the base tells the delegate.
    virtual void didScroll();
    // Moves the container without any check.
    void applyOffset(const Vec2& offset);
    // The offset pulled back within the limits.
    Vec2 clampedOffset(const Vec2& offset) const;
    // Animates back inside the limits when the offset is outside them.
    void relocateContainer();
    void stopScrolling();

    Size _viewSize;
    Node* _container = nullptr;
    Direction _direction = Direction::BOTH;
    ScrollViewDelegate* _delegate = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _touchEnabled = true;
    bool _bounceable = true;
    bool _clippingToBounds = true;

    // The touch being followed (one finger scrolls; others are not claimed).
    Touch* _touch = nullptr;
    bool _dragging = false;
    bool _touchMoved = false;
    // Where the drag last moved the content from, in world points.
    Vec2 _lastDragPoint;
    // The last drag step (points, this node's space) and frames since it,
    // which give the release speed.
    Vec2 _dragVelocity;
    int _framesSinceDragStep = 0;

    // Inertia: points a frame, decaying.
    Vec2 _velocity;
    bool _decelerating = false;
    // Offset animation.
    bool _animating = false;
    Vec2 _animationFrom;
    Vec2 _animationTo;
    float _animationElapsed = 0.f;
    float _animationDuration = 0.f;
};

} // namespace stage
