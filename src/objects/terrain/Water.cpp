/*
 * Simulates a row of damped springs and draws the strip beneath them as tinted triangles. create()
 * sizes the node, then selfInit() builds the indices, colours and columns before adding the draw
 * node, whose callback runs drawSurface(). Each draw first steps the springs through update(),
 * then turns their heights into vertices. splash() and randomWaveSuface() feed the motion by
 * setting one column's speed, which shows from the next draw on, and resetWater() flattens
 * everything again.
 */
#include "objects/terrain/Water.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/scene/CustomDrawNode.h"

using namespace stage;

namespace {

// The surface only tints what lies behind it: alpha 0 under premultiplied
// blending adds the colour.
const Color4B WATER_COLOR(0, 40, 90, 0);

uint16_t toVertexUnit(float value)
{
    // Heights may dip below the area's bottom in a shallow pool; the strip
    // is clamped to what the 16-bit positions can hold.
    if (!(value > 0.f)) return 0;
    // The cap comes before the cast because converting a float beyond the 16-bit range is
    // undefined. Fractions are cut off: 12.9 becomes 12.
    if (value >= 65535.f) return 65535;
    return static_cast<uint16_t>(value);
}

} // namespace

Water* Water::create(const Rect& area)
{
    // Written as negated comparisons so that NaN sizes are refused too.
    if (!(area.size.width >= 1.f) || !(area.size.height > 0.f)) {
        STAGE_LOG_WARN("Water::create: an area of %.1f x %.1f points has no surface", area.size.width,
                       area.size.height);
        return nullptr;
    }
    auto* water = new Water();
    if (!water->init()) {
        delete water;
        return nullptr;
    }
    // Size and _localRect must be set before selfInit(), which derives the column spacing and the
    // rest height from them.
    water->setContentSize(area.size);
    water->setPosition(area.origin);
    water->_localRect = Rect(0.f, 0.f, area.size.width, area.size.height);
    water->selfInit();
    water->autorelease();
    return water;
}

Water::~Water()
{
    // A draw command still queued must not reach a surface that is gone.
    if (_drawNode) _drawNode->setDrawCallback(nullptr);
}

void Water::selfInit()
{
    setAnchorPoint(Vec2::ZERO);
    setGlobalZOrder(WATER_GLOBAL_Z);
    setObjectType(GAME_OBJECT_TYPE_2_WATER);
    // 80 columns have 79 gaps between them: an area 790 points wide gives a spacing of 10 and puts
    // the last column exactly on the right edge.
    _columnSpacing = _localRect.size.width / static_cast<float>(COLUMN_COUNT - 1);
    // Each triangle shares two vertices with the one before it. 160 vertices make 158 triangles,
    // or 474 indices, which is exactly the size of _indices.
    for (std::size_t i = 0; i + 2 < VERTEX_COUNT; ++i) {
        _indices[i * 3] = static_cast<uint16_t>(i);
        _indices[i * 3 + 1] = static_cast<uint16_t>(i + 1);
        _indices[i * 3 + 2] = static_cast<uint16_t>(i + 2);
    }
    initColors();
    initColumns();
    _drawNode = CustomDrawNode::create(
        [this](Renderer& renderer, const AffineTransform& nodeToWorld) { drawSurface(renderer, nodeToWorld); });
    _drawNode->setGlobalZOrder(WATER_GLOBAL_Z);
    addChild(_drawNode);
    // The first ripple starts at once. It uses the column it picks without a null check, so the
    // columns and the spacing must be ready by now.
    randomWaveSuface(0.f);
}

void Water::initColors()
{
    _colors.fill(WATER_COLOR);
}

void Water::initColumns()
{
    _columns.clear();
    _columns.reserve(COLUMN_COUNT);
    for (int i = 0; i < COLUMN_COUNT; ++i) _columns.pushBack(WaterColumn::create(_localRect.size.height));
}

// Null for an index outside the row; drawSurface() then draws height 0 and splash() does nothing.
WaterColumn* Water::getColumn(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= _columns.size()) return nullptr;
    return _columns.at(static_cast<std::size_t>(index));
}

void Water::update()
{
    const int n = static_cast<int>(_columns.size());
    for (int i = 0; i < n; ++i) {
        WaterColumn* c = _columns.at(static_cast<std::size_t>(i));
        const float rest = c->getRestHeight();
        // The new speed moves the height in the same step. A column at 110 with rest 100 and speed
        // 0 gets speed -10 * 0.025 = -0.25 and height 109.75.
        const float speed =
            c->getSpeed() + (rest - c->getHeight()) * SPRING_CONSTANT - c->getSpeed() * DAMPING;
        c->setSpeed(speed);
        float height = c->getHeight() + speed;
        // The clamp holds the height but not the speed. After a splash of -50 the speed is -48.75,
        // so a column resting at 100 stops at 80 and keeps that speed.
        height = std::min(height, rest + HEIGHT_LIMIT_PT);
        height = std::max(height, rest - HEIGHT_LIMIT_PT);
        c->setHeight(height);
    }
    // Neighbours pull on each other; every pass reads the heights as they
    // stood at its start.
    for (int pass = 0; pass < SPREAD_PASSES; ++pass) {
        // A column 4 points above its neighbour gives it 4 * 0.25 = 1 in speed and height, and
        // loses 1 through the neighbour's own negative delta. The first loop changes speeds alone
        // and the second applies the heights, so the order of columns does not matter. End columns
        // skip the side they lack.
        for (int i = 0; i < n; ++i) {
            const float h = _columns.at(static_cast<std::size_t>(i))->getHeight();
            if (i > 0) {
                WaterColumn* left = _columns.at(static_cast<std::size_t>(i - 1));
                _leftDeltas[static_cast<std::size_t>(i)] = (h - left->getHeight()) * SPREAD;
                left->setSpeed(left->getSpeed() + _leftDeltas[static_cast<std::size_t>(i)]);
            }
            if (i < n - 1) {
                WaterColumn* right = _columns.at(static_cast<std::size_t>(i + 1));
                _rightDeltas[static_cast<std::size_t>(i)] = (h - right->getHeight()) * SPREAD;
                right->setSpeed(right->getSpeed() + _rightDeltas[static_cast<std::size_t>(i)]);
            }
        }
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                WaterColumn* left = _columns.at(static_cast<std::size_t>(i - 1));
                left->setHeight(left->getHeight() + _leftDeltas[static_cast<std::size_t>(i)]);
            }
            if (i < n - 1) {
                WaterColumn* right = _columns.at(static_cast<std::size_t>(i + 1));
                right->setHeight(right->getHeight() + _rightDeltas[static_cast<std::size_t>(i)]);
            }
        }
    }
}

void Water::drawSurface(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    update();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        const WaterColumn* c = getColumn(i);
        const uint16_t x = toVertexUnit(static_cast<float>(i) * _columnSpacing);
        _vertices[static_cast<std::size_t>(2 * i)] = {x, toVertexUnit(c ? c->getHeight() : 0.f)};
        _vertices[static_cast<std::size_t>(2 * i + 1)] = {x, 0};
    }
    // The transform works on the whole-point strip, so a column at 33.7 is drawn at 33.
    for (std::size_t i = 0; i < VERTEX_COUNT; ++i) {
        const Vec2 local(static_cast<float>(_vertices[i][0]), static_cast<float>(_vertices[i][1]));
        _drawVertices[i].position = nodeToWorld.apply(local);
        _drawVertices[i].color = _colors[i];
        _drawVertices[i].texCoord = Vec2::ZERO;
    }
    renderer.drawTrianglesNow(nullptr, _drawVertices.data(), VERTEX_COUNT, _indices.data(), _indices.size(),
                              BlendMode::PREMULTIPLIED);
}

void Water::splash(float x)
{
    if (!(_columnSpacing > 0.f)) return;
    // With a spacing of 10, a spot 37 points from the left edge gives 3.7 and hits column 3.
    // Offsets below 1 are refused, so column 0 never takes a splash.
    const float offset = (x - getPositionX()) / _columnSpacing;
    if (!(offset >= 1.f) || offset >= static_cast<float>(COLUMN_COUNT)) return;
    const int index = static_cast<int>(offset);
    if (WaterColumn* c = getColumn(index)) c->setSpeed(SPLASH_SPEED);
}

void Water::randomWaveSuface(float)
{
    const int width = static_cast<int>(_localRect.size.width);
    if (width <= 0 || !(_columnSpacing > 0.f)) return;
    // The process's 48-bit generator, seeded once for the run, picks the
    // spot: a seeded run ripples the same way every time.
    const long p = lrand48() % width;
    const int index = static_cast<int>(static_cast<float>(p) / _columnSpacing);
    // A pick within the first spacing lands on column 0 and makes no wave; a flatten already
    // pending then stays due.
    if (index < 1 || index > COLUMN_COUNT - 1) return;
    getColumn(index)->setSpeed(WAVE_SPEED);
    // Waves come every 3 seconds and the flatten waits 4, so each new wave pushes it back: one
    // started at 0 would flatten at 4, but a wave at 3 moves that to 7.
    unschedule(schedule_selector(Water::resetWater));
    scheduleOnce(schedule_selector(Water::resetWater), FLATTEN_DELAY_SECONDS);
}

void Water::resetWater(float)
{
    // Speed and height are both reset; with either left over, the springs would start moving again
    // on the next step.
    for (WaterColumn* c : _columns) {
        c->setSpeed(0.f);
        c->setHeight(c->getRestHeight());
    }
}

void Water::onEnter()
{
    GameObject::onEnter();
    schedule(schedule_selector(Water::randomWaveSuface), WAVE_PERIOD_SECONDS);
}

void Water::onExit()
{
    unschedule(schedule_selector(Water::randomWaveSuface));
    GameObject::onExit();
}
