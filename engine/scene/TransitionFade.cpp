/*
 * Drives scene transitions that hide the outgoing scene, swap at the half and reveal the incoming
 * one. One applyProgress fades a colour layer up and down; the other covers the window with black
 * tiles and uncovers it again. Both turn progress t into a strength that rises from 0 to 1 at the
 * half and falls back, and both set which scene is shown from the same half test, so exactly one
 * is marked shown at each step.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace stage {

namespace {

// The veil's opacity at the half of a cross-fade (0..255).
constexpr uint8_t CROSS_FADE_PEAK_OPACITY = 160;
// Tiles across the window for the turn-off-tiles kind; rows follow the aspect.
constexpr int TILE_COLUMNS = 16;
// Seed of the tiles' shuffle: the same order on every run.
constexpr uint32_t TILE_SHUFFLE_SEED = 0x2545F491u;

// A grid of black tiles of which the first `count` in a shuffled order are drawn.
class TileCurtain : public Node {
public:
    static TileCurtain* create(const Size& window)
    {
        // The grid is laid out before the node is handed out, because drawing and counting rely on
        // the order built in setup.
        auto* curtain = new TileCurtain();
        curtain->setup(window);
        curtain->autorelease();
        return curtain;
    }

    std::size_t getTileCount() const { return _order.size(); }
    // Clamped to the number of tiles, since draw indexes _order up to this count.
    void setShownCount(std::size_t count) { _shown = std::min(count, _order.size()); }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t) override
    {
        if (!renderer || _shown == 0) return;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        vertices.reserve(_shown * 4);
        indices.reserve(_shown * 6);
        const Color4B black = Color4B::BLACK;
        for (std::size_t i = 0; i < _shown; ++i) {
            // The tile number encodes its cell, row by row. With 16 columns and 30-point tiles,
            // tile 35 is column 3, row 2, so its corner is at (90, 60).
            const int tile = _order[i];
            const float x = static_cast<float>(tile % _columns) * _tile.width;
            const float y = static_cast<float>(tile / _columns) * _tile.height;
            const auto base = static_cast<uint16_t>(vertices.size());
            vertices.push_back({transform.apply(Vec2(x, y)), black, Vec2()});
            vertices.push_back({transform.apply(Vec2(x + _tile.width, y)), black, Vec2()});
            vertices.push_back({transform.apply(Vec2(x, y + _tile.height)), black, Vec2()});
            vertices.push_back({transform.apply(Vec2(x + _tile.width, y + _tile.height)), black, Vec2()});
            // Two triangles, 0-1-2 and 2-1-3, share the diagonal between corners 1 and 2. Indices
            // are offset by the vertices already in the batch.
            const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                      static_cast<uint16_t>(base + 3)};
            indices.insert(indices.end(), quad, quad + 6);
        }
        // All shown tiles go out in one call. They are opaque black and have no texture, so no
        // blending is needed.
        renderer->addTriangles(_globalZOrder, nullptr, vertices.data(), vertices.size(), indices.data(),
                               indices.size(), BlendMode::NONE);
    }

private:
    void setup(const Size& window)
    {
        _columns = TILE_COLUMNS;
        const float side = window.width / static_cast<float>(_columns);
        // Rounded up so the last row reaches the window's edge: 480 by 320 gives 30-point tiles
        // and 11 rows, 176 tiles in all, with the top row overhanging by 10 points.
        _rows = std::max(1, static_cast<int>(std::ceil(window.height / side)));
        _tile = Size(side, side);
        _order.resize(static_cast<std::size_t>(_columns * _rows));
        for (std::size_t i = 0; i < _order.size(); ++i) _order[i] = static_cast<int>(i);
        // A small fixed generator, apart from the game's random numbers, so
        // that transitions never change what the game draws next.
        uint32_t state = TILE_SHUFFLE_SEED;
        // Swaps each place, from the last down, with a random one at or before it, so every tile
        // stays in the order exactly once. The xorshift state must start nonzero, or it would
        // remain zero.
        for (std::size_t i = _order.size(); i > 1; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::swap(_order[i - 1], _order[state % i]);
        }
    }

    int _columns = 1;
    int _rows = 1;
    Size _tile;
    std::vector<int> _order;
    std::size_t _shown = 0;
};

} // namespace

TransitionFade* TransitionFade::create(float duration, Scene* scene)
{
    return createTransition<TransitionFade>(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    return createTransition<TransitionFade>(duration, scene, color);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene)
{
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    // The layer starts fully transparent. Init fails without it because applyProgress uses the
    // overlay unchecked.
    setOverlay(LayerColor::create(Color4B(_color, 0)));
    return _overlay != nullptr;
}

void TransitionFade::applyProgress(float t)
{
    // Up to the peak in the first half, back down in the second; the scenes
    // swap at the half, under the full colour.
    const bool secondHalf = t >= 0.5f;
    // With a peak of 160, t of 0.25 and 0.75 both give strength 0.5 and opacity 80; t of 0.5 gives
    // the full 160.
    const float strength = secondHalf ? (1.f - t) * 2.f : t * 2.f;
    _overlay->changeWidthAndHeight(_winSize.width, _winSize.height);
    _overlay->setOpacity(static_cast<uint8_t>(std::lround(clampf(strength, 0.f, 1.f) * getPeakOpacity())));
    _outLook.shown = !secondHalf;
    _inLook.shown = secondHalf;
}

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene)
{
    return createTransition<TransitionCrossFade>(duration, scene);
}

uint8_t TransitionCrossFade::getPeakOpacity() const
{
    return CROSS_FADE_PEAK_OPACITY;
}

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float duration, Scene* scene)
{
    return createTransition<TransitionTurnOffTiles>(duration, scene);
}

bool TransitionTurnOffTiles::initWithDuration(float duration, Scene* scene)
{
    return TransitionScene::initWithDuration(duration, scene);
}

void TransitionTurnOffTiles::applyProgress(float t)
{
    // Made on the first step and kept for later ones. The cast below depends on the cover being a
    // TileCurtain.
    if (!_cover) setCover(TileCurtain::create(_winSize));
    auto* curtain = static_cast<TileCurtain*>(_cover);
    const bool secondHalf = t >= 0.5f;
    const float covered = secondHalf ? (1.f - t) * 2.f : t * 2.f;
    const auto tiles = static_cast<float>(curtain->getTileCount());
    // With 176 tiles, t of 0.25 and 0.75 both show 88. The shown tiles are always the first of one
    // fixed order, so they vanish in the reverse of the order they appeared.
    curtain->setShownCount(static_cast<std::size_t>(std::lround(clampf(covered, 0.f, 1.f) * tiles)));
    _outLook.shown = !secondHalf;
    _inLook.shown = secondHalf;
}

} // namespace stage
