#pragma once
// Layers: window-sized containers that place their bottom-left corner at
// their position (the anchor, the centre by default, is only the pivot), and
// the colour layer that fills its rectangle with one colour.
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

namespace stage {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

// A rectangle of one colour, drawn at its global z with alpha blending. With
// no colour given it is transparent (and draws nothing).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    // Window-sized.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    LayerColor() = default;
};

} // namespace stage
