#pragma once
// The scene-graph node: position, anchor, size, scale, rotation, visibility,
// opacity, colour, z-orders, tag, children, enter/exit hooks, actions and
// schedules. Every visible thing in the game is a node.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Callbacks.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

namespace stage {

class Action;
class Renderer;
class Touch;
class Scene;

// Bits passed down a visit: the parent's transform changed this frame.
enum NodeVisitFlags : uint32_t { FLAGS_TRANSFORM_DIRTY = 1u << 0 };

class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // Position in the parent's space. For ordinary nodes it is where the anchor
    // sits; nodes that ignore the anchor (layers, scenes) place their
    // bottom-left corner there and keep the anchor only as the pivot.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; with different x and y scales it still answers x.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    // 0..255. A node's own opacity does not dim its children unless it
    // cascades (off by default, on for menus).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    // Own opacity times what cascading ancestors pass down.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacityEnabled = enabled; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { _cascadeColorEnabled = enabled; }
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    // Order among siblings; equal values keep insertion order; negative values
    // draw before the parent's own image.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // Order across the whole scene (not inherited by children); ties keep
    // visit order.
    virtual void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }
    // Visit order of the last frame drawn; breaks touch-priority ties.
    uint32_t getVisitOrder() const { return _visitOrder; }
    // The director starts every frame's visit count from zero.
    static void resetVisitCounter();

    virtual void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    // A retained user object.
    void setUserObject(Ref* object) { assignRetained(_userObject, object); }
    Ref* getUserObject() const { return _userObject; }

    // Children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in draw order (sorted by local z, stable).
    const Vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void reorderChild(Node* child, int localZOrder);
    // Removing a node that is not a child (or has no parent) does nothing.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // The scene this node is attached to, or null.
    Scene* getScene() const;

    // Lifecycle. Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules and removes event listeners, recursively.
    virtual void cleanup();
    bool isRunning() const { return _running; }
    // Paused by pause() (entering the scene does not lift it).
    bool isPaused() const { return _paused; }

    // Actions. An action started in frame N first steps in frame N + 1.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Schedules. Timers of a paused or non-running node do not run.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    // repeat n means n + 1 calls; the first after `delay`.
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses or resumes this node's own actions, schedules and listeners (not
    // its children's).
    virtual void pause();
    virtual void resume();

    // Transforms. A node's local origin is the bottom-left corner of its
    // content box.
    virtual AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space, as an axis-aligned box.
    virtual Rect getBoundingBox() const;

    // Rendering: visit children in local-z order and queue draw commands.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    // Queues this node's own drawing (nothing for a plain node).
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags);

protected:
    Node();
    void setParent(Node* parent) { _parent = parent; }
    void sortAllChildren();
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    uint32_t processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags);
    void markTransformDirty() { _transformDirty = true; }
    // The next number of this frame's visit count.
    static uint32_t nextVisitOrder();
    void pauseOwnTargets();
    void resumeOwnTargets();
    // What new actions, schedules and listeners start as: paused unless the
    // node runs and is not paused.
    bool isPausedForCallbacks() const;

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    uint8_t _opacity = 255;
    bool _cascadeOpacityEnabled = false;
    Color3B _color = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    float _globalZOrder = 0.f;
    uint32_t _visitOrder = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Node* _parent = nullptr;
    mutable Vector<Node*> _children;
    mutable bool _reorderChildDirty = false;
    bool _running = false;
    bool _paused = false;
    // Set once the enter transition has finished, so children added later
    // get both enter hooks.
    bool _transitionFinished = false;

    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;
    AffineTransform _modelViewTransform;
};

} // namespace stage
