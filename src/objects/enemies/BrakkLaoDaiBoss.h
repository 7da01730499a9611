#pragma once
// The boss of world 2 (kind 33), and the base of the later bosses: it falls
// with a true gravity, and where a jump marker faces it while the hero stands
// above, it jumps up toward the hero instead of charging.
#include "objects/enemies/LongXayDa.h"

class BrakkLaoDaiBoss : public LongXayDa {
public:
    // Gravity of the later bosses (points per frame, each frame).
    static constexpr float GRAVITY_PT = 0.4f;
    // The hero counts as above the boss this far up (points).
    static constexpr float ABOVE_PT = 16.f;
    // A jump rises this far (points), starting at 8 * sqrt(2) points a frame
    // so that the rise ends at the top of the arc under this gravity, and
    // carries the boss forward at 3.39 points a frame.
    static constexpr float JUMP_RISE_PT = 160.f;
    static constexpr float JUMP_SPEED_PT = 11.313708f;
    static constexpr float JUMP_FORWARD_PT = 3.3941126f;

    static BrakkLaoDaiBoss* create(TILE_MAP_DATA& record);

    void setOwnObjectType() override;
    stage::Vec2 move() override;
    // Landing is ignored while the jump rises.
    bool resetVerticalVelocity() override;
    // No charge while jumping or while the hero is above.
    void Attack(stage::Ref* target, stage::SEL_CallFuncN member) override;
    std::string getStateName() override;

    // The hero stands more than 16 points above the boss's feet.
    bool playerIsAbove();
    // Starts a jump unless one is under way.
    void jump();

    bool getIsJumping() const { return _jumping; }
    float getJumpRiseLeft() const { return _jumpRiseLeft; }

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    BrakkLaoDaiBoss() = default;

    bool _jumping = false;
    float _jumpRiseLeft = 0.f;
    float _jumpSpeed = 0.f;
};
