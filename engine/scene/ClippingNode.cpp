/*
 * Clips a node's children to a rectangle taken from another node, the stencil. Only the stencil's
 * content size and transform matter; visit never draws it. The stencil is retained here but not
 * added as a child, so the enter and exit calls are passed on to it by hand to keep its running
 * state in step with this node.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace stage {

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new ClippingNode();
    if (!node->init(stencil)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode()
{
    if (_stencil) _stencil->release();
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    // Setting the same stencil again must not send it through exit and enter.
    if (stencil == _stencil) return;
    // The stencil runs its actions and schedules while this node is on stage.
    if (_stencil && _stencil->isRunning()) {
        // The old stencil leaves the stage before the reference is swapped, as the swap may drop
        // its last reference.
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    assignRetained(_stencil, stencil);
    // A stencil set while this node is already on stage has missed the node's own enter calls, so
    // it gets both at once.
    if (_stencil && isRunning()) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setInverted(bool inverted)
{
    if (inverted && !_inverted) STAGE_LOG_WARN("ClippingNode: inverted clipping is not offered; children draw unclipped");
    _inverted = inverted;
}

Rect ClippingNode::getStencilWorldRect(const AffineTransform& nodeToWorld) const
{
    if (!_stencil) return Rect::ZERO;
    // Goes from the stencil's space to this node's, then to the world: a 30x40 stencil shifted by
    // (10, 20) in a node shifted by (100, 0) gives a 30x40 rectangle at (110, 20).
    AffineTransform stencilToWorld = _stencil->getNodeToParentTransform().concat(nodeToWorld);
    return stencilToWorld.apply(Rect(Vec2::ZERO, _stencil->getContentSize()));
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    // The running check keeps a stencil that is already on stage from being entered twice.
    if (_stencil && !_stencil->isRunning()) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    // On the way out the stencil goes first and the node after it, the reverse of entering.
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    if (!_stencil || _inverted || !renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // This product serves the clip alone; Node::visit is given the parent's transform, as in the
    // unclipped case above.
    AffineTransform nodeToWorld = getNodeToParentTransform().concat(parentTransform);
    renderer->pushClip(getGlobalZOrder(), getStencilWorldRect(nodeToWorld));
    Node::visit(renderer, parentTransform, parentFlags);
    // Pairs with pushClip; a return added between the two would leave the clip on for whatever is
    // drawn next.
    renderer->popClip();
}

} // namespace stage
