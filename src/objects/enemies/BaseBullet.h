#pragma once
// The projectile family: the hero's ice cream (44), the porcupine's quill
// (43) and the monkey's banana (42). A projectile flies by a fixed step each
// frame, is gone at its first touch of terrain or once it leaves the screen
// sideways, acts only through the contacts the map resolves, and is never
// saved for later.
#include "engine/core/Log.h"
#include "game/GameObject.h"

class BaseBullet : public GameObject {
public:
    // The sensor outline every projectile shares (metres): a rough circle of
    // about 15 points radius.
    static constexpr int SENSOR_VERTEX_COUNT = 7;

    // The projectile of the shooter's bullet type (0 ice cream, 1 quill,
    // 2 banana); null when the shooter cannot shoot, for type 3 (none) or any
    // other type, and when the frame is missing. The caller places it and
    // hands it to the map.
    static GameObject* create(GameObject* shooter);

    // No vertical speed, not flipped, alive.
    virtual void selfInit();
    virtual void moveEnd() {}
    virtual void flipX();
    // Leaves play for good (same as removeInstance).
    virtual void clean();
    virtual void applyForce(GameObject*, float) {}

    // The shared seven-vertex sensor, following the node.
    void createBody(b2World* world) override;
    // Terrain below or at a side: the projectile is gone; false.
    bool resetVerticalVelocity() override;
    bool revertDirection() override;
    void runAnimateDeath(stage::Ref*, stage::SEL_CallFuncN) override {}
    stage::Vec2 move() override;
    // Body first, then the map is told and the node goes; a second call
    // changes nothing.
    void removeInstance() override;
    // A projectile is never saved: it is removed instead.
    void saveInstaneState() override;
    void serializedInstanceData(TILE_MAP_DATA&) override {}

    float getVerticalSpeed() const { return _verticalSpeed; }
    void setVerticalSpeed(float speed) { _verticalSpeed = speed; }
    bool getIsFlipX() const { return _flippedX; }

protected:
    BaseBullet() = default;
    // The frame, the kind's selfInit, autorelease; null (freed) when the
    // frame is missing.
    template <typename Kind>
    static Kind* createKind(GameObject* shooter, const char* frame);
    // The kind's start sound, when sound is on.
    static void playStartSound(const char* file);

    float _verticalSpeed = 0.f;
    bool _flippedX = false;
    bool _removed = false;
};

template <typename Kind>
Kind* BaseBullet::createKind(GameObject*, const char* frame)
{
    auto* bullet = new Kind();
    if (!bullet->initWithSpriteFrameName(frame)) {
        STAGE_LOG_WARN("BaseBullet: no sprite frame \"%s\"; nothing is fired", frame);
        delete bullet;
        return nullptr;
    }
    bullet->autorelease();
    return bullet;
}
