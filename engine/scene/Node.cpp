/*
 * Keeps the scene tree and passes lifecycle hooks, transforms and displayed colour through it.
 * Enter and exit hooks walk down from the parent and switch the node's own schedules, actions and
 * listeners on and off, while cleanup removes them for good. Setters mostly just store a value and
 * mark the transform dirty; the matrix is rebuilt on the next read and combined with the parent's
 * during visit(). Child order is lazy in the same way: changes set a flag and getChildren() sorts
 * when asked. Loops that run hooks work on a copy of the child list and recheck the parent,
 * because a hook may change the tree.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace stage {

namespace {

// Arrival stamps keep siblings of equal z in the order they were added.
uint64_t s_nextOrderOfArrival = 1;
// Counts visited nodes through one frame's drawing.
uint32_t s_visitCounter = 0;

Scheduler* scheduler()
{
    return Director::getInstance()->getScheduler();
}

ActionManager* actionManager()
{
    return Director::getInstance()->getActionManager();
}

EventDispatcher* eventDispatcher()
{
    return Director::getInstance()->getEventDispatcher();
}

// Sine and cosine of a clockwise turn in degrees, exact on quarter turns so
// that a node turned by 90 degrees keeps whole-point edges.
void turn(float degrees, float& sine, float& cosine)
{
    // fmod keeps the sign of its input, so negative turns are shifted up by a full circle: -90
    // becomes 270 and hits the exact case with sine -1.
    double wrapped = std::fmod(static_cast<double>(degrees), 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    if (wrapped == 0.0) { sine = 0.f; cosine = 1.f; return; }
    if (wrapped == 90.0) { sine = 1.f; cosine = 0.f; return; }
    if (wrapped == 180.0) { sine = 0.f; cosine = -1.f; return; }
    if (wrapped == 270.0) { sine = -1.f; cosine = 0.f; return; }
    const double radians = wrapped * 3.14159265358979323846 / 180.0;
    sine = static_cast<float>(std::sin(radians));
    cosine = static_cast<float>(std::cos(radians));
}

// Siblings are visited one after the other and big layers hold thousands of
// them: asking for the next one's memory while this one is visited hides most
// of the wait for it.
constexpr int PREFETCH_CACHE_LINES = 5;
constexpr int CACHE_LINE_BYTES = 64;

inline void prefetchNode(const Node* node)
{
    const char* bytes = reinterpret_cast<const char*>(node);
    // Covers the first 320 bytes of the node. A prefetch is only a hint, so it changes timing and
    // not results.
    for (int line = 0; line < PREFETCH_CACHE_LINES; ++line) __builtin_prefetch(bytes + line * CACHE_LINE_BYTES);
}

} // namespace

Node::Node() = default;

Node* Node::create()
{
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init()
{
    return true;
}

Node::~Node()
{
    // Children outlive their parent only through other owners; they must not
    // point back at it.
    for (Node* child : _children) child->setParent(nullptr);
    _children.clear();
    STAGE_SAFE_RELEASE_NULL(_userObject);
    // A node that dies without a cleanup (never added, say) must not leave the
    // scheduler or the dispatcher holding its address. The action manager
    // retains its targets, so no action can outlive the node.
    Director* director = Director::getInstance();
    if (Scheduler* s = director->getScheduler()) s->unscheduleAllForTarget(this);
    if (EventDispatcher* d = director->getEventDispatcher()) d->removeEventListenersForTarget(this);
}

void Node::resetVisitCounter()
{
    s_visitCounter = 0;
}

uint32_t Node::nextVisitOrder()
{
    // Incremented before use, so the first node numbered after a reset gets 1.
    return ++s_visitCounter;
}

// Properties

void Node::setPosition(const Vec2& position)
{
    if (_position == position) return;
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    // The anchor in points is derived from the anchor and the content size, so both setters must
    // refresh it. A 200 x 100 node with anchor (0.5, 0.5) gets (100, 50).
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size)
{
    if (_contentSize == size) return;
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX)
{
    setScale(scaleX, _scaleY);
}

void Node::setScaleY(float scaleY)
{
    setScale(_scaleX, scaleY);
}

void Node::setRotation(float degrees)
{
    if (_rotation == degrees) return;
    _rotation = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible)
{
    _visible = visible;
}

void Node::setOpacity(uint8_t opacity)
{
    _opacity = opacity;
}

// Computed on demand by climbing the tree, and the climb ends at the first parent that does not
// cascade. Own opacity 128 under a parent showing 128 gives (16384 + 127) / 255 = 64. Since
// nothing is cached, changing a parent's opacity needs no update of its descendants.
uint8_t Node::getDisplayedOpacity() const
{
    if (!_parent || !_parent->_cascadeOpacityEnabled) return _opacity;
    const unsigned passed = _parent->getDisplayedOpacity();
    return static_cast<uint8_t>((static_cast<unsigned>(_opacity) * passed + 127u) / 255u);
}

void Node::setColor(const Color3B& color)
{
    _color = color;
}

Color3B Node::getDisplayedColor() const
{
    if (!_parent || !_parent->_cascadeColorEnabled) return _color;
    const Color3B passed = _parent->getDisplayedColor();
    auto mix = [](uint8_t own, uint8_t from) {
        return static_cast<uint8_t>((static_cast<unsigned>(own) * from + 127u) / 255u);
    };
    return Color3B(mix(_color.r, passed.r), mix(_color.g, passed.g), mix(_color.b, passed.b));
}

void Node::setLocalZOrder(int z)
{
    if (_localZOrder == z) return;
    // With a parent the change must go through it, so that its list is marked for sorting and the
    // node gets a new arrival stamp. Without one the value is just kept, and addChild(child) uses
    // it later.
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

// Children

void Node::addChild(Node* child)
{
    if (!child) {
        STAGE_LOG_WARN("Node: addChild with no child");
        return;
    }
    addChild(child, child->_localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        STAGE_LOG_WARN("Node: addChild with no child");
        return;
    }
    addChild(child, localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child) {
        STAGE_LOG_WARN("Node: addChild with no child");
        return;
    }
    // Moving a node takes two steps: remove it from the old parent, then add it here.
    if (child->_parent) {
        STAGE_LOG_WARN("Node: child %p already has a parent; not added again", static_cast<void*>(child));
        return;
    }
    // A node may not become its own ancestor: the tree would turn into a loop.
    for (const Node* n = this; n; n = n->_parent) {
        if (n == child) {
            STAGE_LOG_ERROR("Node: adding node %p under itself refused", static_cast<void*>(child));
            return;
        }
    }
    child->_tag = tag;
    insertChild(child, localZOrder);
    // The child is linked into the tree before its enter hook runs, so the hook can already reach
    // its parent and scene. The finish hook follows only if this node has had its own; otherwise
    // it arrives later with the walk down from above.
    child->setParent(this);
    if (_running) {
        child->onEnter();
        // The child may have been removed again by its own enter hook.
        if (child->_parent == this && _transitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder)
{
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = localZOrder;
    // The stamp only grows, so a new child sorts after the siblings that share its z.
    child->_orderOfArrival = s_nextOrderOfArrival++;
}

Node* Node::getChildByTag(int tag) const
{
    // INVALID_TAG marks an untagged node, so searching for it must not return the first child that
    // happens to have no tag.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : getChildren())
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    if (name.empty()) return nullptr;
    // With duplicate names the first one in sorted order wins: lowest z, then earliest arrival.
    for (Node* child : getChildren())
        if (child->_name == name) return child;
    return nullptr;
}

// Sorting happens here, on first read after a change, so adding many children in a row costs one
// sort. The result refers to the live list; code that may trigger adds or removals while looping
// must copy it first, as the lifecycle methods do.
const Vector<Node*>& Node::getChildren() const
{
    if (_reorderChildDirty) {
        std::stable_sort(_children.raw().begin(), _children.raw().end(), [](const Node* a, const Node* b) {
            if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
            return a->_orderOfArrival < b->_orderOfArrival;
        });
        _reorderChildDirty = false;
    }
    return _children;
}

void Node::sortAllChildren()
{
    getChildren();
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->_parent != this) {
        STAGE_LOG_WARN("Node: reorderChild of a node that is not a child");
        return;
    }
    _reorderChildDirty = true;
    child->_localZOrder = localZOrder;
    // A reordered child goes after the siblings that already share its z.
    child->_orderOfArrival = s_nextOrderOfArrival++;
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->_parent != this) return;
    if (!_children.contains(child)) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // Keep the child alive through its exit hooks even if they drop the last
    // other reference.
    child->retain();
    // A child that is not running has had no enter to balance, so it gets no exit hooks either.
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions, schedules and listeners in a paused state, and
    // they go on when it enters again. That suits a node about to be added elsewhere.
    if (cleanup) child->cleanup();
    // An exit hook may already have taken it out.
    if (child->_parent == this) {
        child->setParent(nullptr);
        _children.eraseObject(child);
    }
    // This may be the last reference, so the child must not be touched afterwards.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    Node* child = getChildByTag(tag);
    if (!child) {
        STAGE_LOG("Node: removeChildByTag found no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Detach from a copy: exit hooks may remove siblings themselves.
    Vector<Node*> children(_children);
    for (Node* child : children) {
        // A child that an earlier sibling's exit hook has already removed, or moved to another
        // parent, is passed over.
        if (child->_parent == this) detachChild(child, cleanup);
    }
}

Scene* Node::getScene() const
{
    const Node* root = this;
    while (root->_parent) root = root->_parent;
    // Gives null when the topmost ancestor is not a scene, as in a subtree that has not been added
    // to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// Lifecycle

void Node::onEnter()
{
    // Reset before the children enter, so that a child added by one of their hooks gets its
    // onEnter now and its finish hook only with everyone else's.
    _transitionFinished = false;
    // From here on addChild() enters new children itself. The loop below therefore tests the
    // child's running flag, or a child added by an earlier hook could be entered twice.
    _running = true;
    // A node paused by pause() stays paused across an exit and a new enter; only resume() clears
    // that.
    if (!_paused) resumeOwnTargets();
    // A copy: an enter hook may add or remove siblings.
    Vector<Node*> children(getChildren());
    for (Node* child : children) {
        if (child->_parent == this && !child->_running) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish()
{
    // Set before the walk, so a child added by a hook during it gets its own finish hook from
    // addChild(). The copied list does not contain that child, so it is not told twice.
    _transitionFinished = true;
    Vector<Node*> children(getChildren());
    for (Node* child : children) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart()
{
    Vector<Node*> children(getChildren());
    for (Node* child : children) {
        if (child->_parent == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit()
{
    pauseOwnTargets();
    // Cleared before the children exit, so a child added by one of their hooks is not entered into
    // a node that is leaving.
    _running = false;
    Vector<Node*> children(getChildren());
    for (Node* child : children) {
        if (child->_parent == this && child->_running) child->onExit();
    }
}

// Strips actions, schedules and listeners from the whole subtree, running or not, but leaves the
// tree itself in place. A node can be used again afterwards, though whatever it had scheduled must
// be set up anew.
void Node::cleanup()
{
    actionManager()->removeAllActionsFromTarget(this);
    scheduler()->unscheduleAllForTarget(this);
    eventDispatcher()->removeEventListenersForTarget(this);
    Vector<Node*> children(getChildren());
    for (Node* child : children) child->cleanup();
}

void Node::pause()
{
    // Affects this node alone; children keep running. The flag is remembered so that entering a
    // scene does not undo the pause.
    _paused = true;
    pauseOwnTargets();
}

void Node::resume()
{
    _paused = false;
    // A node outside the running scene stays paused until it enters.
    if (_running) resumeOwnTargets();
}

void Node::pauseOwnTargets()
{
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    eventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resumeOwnTargets()
{
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    eventDispatcher()->resumeEventListenersForTarget(this);
}

bool Node::isPausedForCallbacks() const
{
    // Anything registered before the node enters, for instance in init(), starts out paused and
    // begins with onEnter().
    return !_running || _paused;
}

// Actions

Action* Node::runAction(Action* action)
{
    if (!action) {
        STAGE_LOG_WARN("Node: runAction with no action");
        return nullptr;
    }
    actionManager()->addAction(action, this, isPausedForCallbacks());
    return action;
}

void Node::stopAllActions()
{
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    // The action alone says what to remove; this node is not passed along, unlike in the calls by
    // tag.
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    actionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    actionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return actionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const
{
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

// Schedules

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // The callback captures a bare pointer and does not keep the node alive. This holds because
    // cleanup() and the destructor both unschedule the node. The call is virtual, so it reaches
    // the subclass's update().
    scheduler()->scheduleUpdate(this, priority, isPausedForCallbacks(), [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate()
{
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float)
{
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.f, Scheduler::REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, Scheduler::REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    // The shorter selector overloads end up here, so the paused state is decided in one place.
    scheduler()->schedule(selector, this, interval, repeat, delay, isPausedForCallbacks());
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    schedule(selector, 0.f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    scheduler()->unschedule(selector, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return scheduler()->isScheduled(selector, this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key)
{
    // Two std::function objects cannot be compared, so the key is what identifies the callback
    // when it is queried or unscheduled later.
    schedule(callback, 0.f, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key)
{
    scheduler()->schedule(callback, this, interval, repeat, delay, isPausedForCallbacks(), key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key)
{
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return scheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks()
{
    scheduler()->unscheduleAllForTarget(this);
}

// Transforms

AffineTransform Node::getNodeToParentTransform() const
{
    // The cached matrix depends on position, anchor, content size, scale and rotation. A setter
    // that changes one of these without marking the transform dirty would leave the old matrix in
    // use.
    if (!_transformDirty) return _transform;
    float sine = 0.f;
    float cosine = 1.f;
    turn(_rotation, sine, cosine);
    // translate(position) * rotate(clockwise) * scale * translate(-anchor)
    const float a = cosine * _scaleX;
    // The minus sits here because y points up: at 90 degrees and scale 1 the point (1, 0) goes to
    // (0, -1), which is a clockwise turn.
    const float b = -sine * _scaleX;
    const float c = sine * _scaleY;
    const float d = cosine * _scaleY;
    Vec2 origin = _position;
    // Nodes that ignore the anchor for positioning put their unturned
    // bottom-left corner at the position; the anchor stays the pivot.
    if (_ignoreAnchorPointForPosition) origin += _anchorPointInPoints;
    const Vec2& pivot = _anchorPointInPoints;
    // Subtracting the turned and scaled pivot keeps the anchor fixed while the node turns. For a
    // 100 x 50 node at (200, 100) with a centred anchor and no turn or scale, the corner lands at
    // (150, 75). If the anchor is ignored for positioning, the origin becomes (250, 125) and the
    // corner lands at (200, 100).
    _transform = AffineTransform(a, b, c, d, origin.x - (a * pivot.x + c * pivot.y),
                                 origin.y - (b * pivot.x + d * pivot.y));
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().invert();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Each step applies the next ancestor after what has been gathered so far, so the order from
    // node to root matters. This reads the tree as it is now, whereas _modelViewTransform dates
    // from the last visit.
    for (const Node* p = _parent; p; p = p->_parent) t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    // Rebuilds and inverts the whole chain on every call; to convert many points, fetch the
    // inverse once and apply it to each.
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Measures from the anchor instead of the bottom-left corner: in a 100 x 100 node with a
    // centred anchor, node point (70, 50) becomes (20, 0).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    // A missing touch gives the same result as a touch exactly on the node's origin, so callers
    // that care must check for null themselves.
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const
{
    // The box is in the parent's space and comes from this node's content size alone; children
    // that stick out do not widen it.
    return getNodeToParentTransform().apply(Rect(0.f, 0.f, _contentSize.width, _contentSize.height));
}

// Rendering

uint32_t Node::processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags)
{
    uint32_t flags = parentFlags;
    // Must come before the transform is fetched below, since that call clears the dirty flag. The
    // bit travels on in the flags, so descendants learn that an ancestor moved even if they did
    // not.
    if (_transformDirty) flags |= FLAGS_TRANSFORM_DIRTY;
    _modelViewTransform = getNodeToParentTransform().concat(parentTransform);
    return flags;
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags)
{
    // Hiding a node hides its subtree as well, and its visit order keeps the value from the last
    // time it was drawn.
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The split at z 0 below relies on sorted children, so this comes before the loops.
    sortAllChildren();
    // Indexes into the live list: a draw hook must not change the tree, but
    // if one does the loop only sees a shorter or longer list.
    const std::vector<Node*>& children = _children.raw();
    std::size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children[i];
        // Children with negative z go behind this node. With z values -1, 0 and 2, the first is
        // visited, then this node draws, and the second loop continues from the same index with 0
        // and 2.
        if (child->_localZOrder >= 0) break;
        if (i + 1 < children.size()) prefetchNode(children[i + 1]);
        child->visit(renderer, _modelViewTransform, flags);
    }
    // Taken between the two loops, so the number falls after the children behind this node and
    // before those in front.
    _visitOrder = nextVisitOrder();
    draw(renderer, _modelViewTransform, flags);
    for (; i < children.size(); ++i) {
        if (i + 1 < children.size()) prefetchNode(children[i + 1]);
        children[i]->visit(renderer, _modelViewTransform, flags);
    }
}

void Node::draw(Renderer*, const AffineTransform&, uint32_t)
{
}

} // namespace stage
