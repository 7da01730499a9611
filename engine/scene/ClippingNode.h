#pragma once
// Shows its children only inside the stencil node's rectangle (the stencil's
// content box, placed in this node's space by the stencil's own position,
// anchor, scale and rotation, as an axis-aligned box on screen). The stencil
// itself is not drawn.
#include "engine/scene/Node.h"

namespace stage {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    bool init() override;
    bool init(Node* stencil);

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    // Only the stencil's rectangle decides, so the threshold is kept but not used.
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    // Drawing outside the stencil is not offered: an inverted node logs once
    // and draws its children unclipped.
    void setInverted(bool inverted);
    bool isInverted() const { return _inverted; }

    // The stencil's rectangle in world space, as of the given world transform
    // of this node.
    Rect getStencilWorldRect(const AffineTransform& nodeToWorld) const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;

private:
    Node* _stencil = nullptr;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
};

} // namespace stage
