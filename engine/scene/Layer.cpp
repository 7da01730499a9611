/*
 * Builds window-sized containers and a variant that paints its own rectangle. The colour layer's
 * initialisers funnel into the one that takes a size, which runs the base set-up first and then
 * overrides its window size. The fill colour lives in the node's ordinary colour and opacity, so
 * later changes to those, and any cascade from the parent, show up at the next draw.
 */
#include "engine/scene/Layer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace stage {

Layer* Layer::create()
{
    Layer* layer = new Layer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init()
{
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The window size is read once here; a layer does not follow later changes of the window.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create()
{
    LayerColor* layer = new LayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init()
{
    return initWithColor(Color4B::TRANSPARENT_BLACK);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // The qualified call runs the base version directly. A virtual init() would come back to
    // LayerColor::init() and recurse without end.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t)
{
    if (!renderer) return;
    const uint8_t alpha = getDisplayedOpacity();
    // Negative sizes are skipped along with empty ones, so a bar shrunk past zero vanishes instead
    // of flipping over.
    if (alpha == 0 || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    const Color4B color(getDisplayedColor(), alpha);
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    Vertex vertices[4] = {
        {transform.apply(Vec2(0.f, 0.f)), color, Vec2(0.f, 0.f)},
        {transform.apply(Vec2(w, 0.f)), color, Vec2(1.f, 0.f)},
        {transform.apply(Vec2(0.f, h)), color, Vec2(0.f, 1.f)},
        {transform.apply(Vec2(w, h)), color, Vec2(1.f, 1.f)},
    };
    // Corners run bottom-left, bottom-right, top-left, top-right, and the two triangles share the
    // diagonal from 1 to 2.
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer->addTriangles(_globalZOrder, nullptr, vertices, 4, indices, 6, BlendMode::ALPHA);
}

} // namespace stage
