#pragma once
// The surface drawn over one water area (kind 46), in map-local points: a
// row of springs along the top edge that ripple now and then and splash where
// something breaks the surface, filled down to the area's bottom. The springs
// step once per drawn frame, inside the draw command.
#include <array>
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/render/Renderer.h"
#include "game/GameObject.h"
#include "objects/terrain/WaterColumn.h"

namespace stage {
class CustomDrawNode;
}

class Water : public GameObject {
public:
    static constexpr int COLUMN_COUNT = 80;
    static constexpr int VERTEX_COUNT = COLUMN_COUNT * 2;
    static constexpr float SPRING_CONSTANT = 0.025f;
    static constexpr float DAMPING = 0.025f;
    static constexpr float SPREAD = 0.25f;
    static constexpr int SPREAD_PASSES = 8;
    // How far a spring may stray from rest right after its own step (points).
    static constexpr float HEIGHT_LIMIT_PT = 20.f;
    // Speeds given by a splash and by a random wave (points per step).
    static constexpr float SPLASH_SPEED = -50.f;
    static constexpr float WAVE_SPEED = -12.f;
    static constexpr float WAVE_PERIOD_SECONDS = 3.f;
    static constexpr float FLATTEN_DELAY_SECONDS = 4.f;
    static constexpr float WATER_GLOBAL_Z = -33.f;

    // Null when the surface cannot be made (an empty area).
    static Water* create(const stage::Rect& area);
    ~Water() override;

    virtual void selfInit();
    void initColors();
    void initColumns();
    // One step of the springs.
    using GameObject::update;
    void update();
    // `x` in map-local points: the column under it gets the splash speed.
    void splash(float x);
    // Timer callbacks; the argument is not used.
    void randomWaveSuface(float seconds);
    void resetWater(float seconds);

    void createBody(b2World*) override {}
    bool isAllowCollide() override { return false; }
    bool canCollideWith(GameObject*) override { return false; }
    void onEnter() override;
    void onExit() override;

    const stage::Rect& getLocalRect() const { return _localRect; }
    float getColumnSpacing() const { return _columnSpacing; }
    WaterColumn* getColumn(int index) const;
    // The strip built by the last draw: top then bottom vertex per column,
    // in the node's own points.
    const std::array<std::array<uint16_t, 2>, VERTEX_COUNT>& getVertices() const { return _vertices; }
    const std::array<stage::Color4B, VERTEX_COUNT>& getColors() const { return _colors; }
    stage::CustomDrawNode* getDrawNode() const { return _drawNode; }

protected:
    Water() = default;

    // The draw command: one step, then the strip under the node's transform.
    void drawSurface(stage::Renderer& renderer, const stage::AffineTransform& nodeToWorld);

    stage::CustomDrawNode* _drawNode = nullptr;
    stage::Rect _localRect;
    stage::Vector<WaterColumn*> _columns;
    float _columnSpacing = 0.f;
    std::array<std::array<uint16_t, 2>, VERTEX_COUNT> _vertices{};
    std::array<stage::Color4B, VERTEX_COUNT> _colors{};
    // Scratch space for the spreading passes and the renderer, kept so that
    // no frame allocates.
    std::array<float, COLUMN_COUNT> _leftDeltas{};
    std::array<float, COLUMN_COUNT> _rightDeltas{};
    std::array<stage::Vertex, VERTEX_COUNT> _drawVertices{};
    std::array<uint16_t, (VERTEX_COUNT - 2) * 3> _indices{};
};
