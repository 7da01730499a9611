#pragma once
// The engine demo shown until the game's own first scene exists: a sky, a
// ground of tiles, a hero that the keys move, a patrolling creature and a
// spinning coin driven by actions, a TrueType title and a button that
// counts taps. Pictures are drawn in code, so it needs no asset tree.
#include <cstdint>

#include "engine/scene/Layer.h"

namespace stage {
class Label;
class LayerColor;
class Scene;
class Sprite;
enum class KeyCode : int;
}

namespace pocko {

class DemoLayer : public stage::Layer {
public:
    // Tuning of the key-driven hero, per frame of 1/60 s.
    static constexpr float HERO_WALK_PT_PER_FRAME = 4.f;
    static constexpr float HERO_JUMP_PT_PER_FRAME = 9.f;
    static constexpr float GRAVITY_PT_PER_FRAME2 = 0.5f;
    static constexpr float GROUND_HEIGHT_PT = 32.f;

    static DemoLayer* create();
    // A scene holding one demo layer.
    static stage::Scene* createScene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    int getTapCount() const { return _taps; }
    stage::Vec2 getHeroPosition() const;

protected:
    DemoLayer() = default;

private:
    void onKey(stage::KeyCode code, bool pressed);
    void onButton();
    std::string getStateJson() const;

    stage::LayerColor* _sky = nullptr;
    stage::Sprite* _hero = nullptr;
    stage::Label* _tapsLabel = nullptr;
    bool _left = false;
    bool _right = false;
    bool _jumpHeld = false;
    float _heroVelocityY = 0.f;
    int _taps = 0;
};

} // namespace pocko
