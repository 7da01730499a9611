#pragma once
// The treasure chest (kind 37). A stomp breaks it open; the prize is drawn
// at once from the run's seeded generator and handed to the map when the
// break animation has played: coins, gems, ice creams, a life, a burn blast
// or an enemy. A bump from below only makes it hop. It never attacks and
// never hurts by contact.
#include "objects/enemies/BaseEnemy.h"

class BoxTrap : public BaseEnemy {
public:
    static constexpr const char* FRAME = "ruong_1x1.png";
    static constexpr const char* SKELETON_STEM = "spine/boxtrap/chest_breaked";
    static constexpr const char* BREAK_SOUND = "sync_assets/sound/BoxTrapBreak.ogg";
    static constexpr const char* BURN_SOUND = "sync_assets/sound/BoxTrapBurn.ogg";
    // A chest falls this fast onto what is under it (points per frame).
    static constexpr float FALL_PT = 5.f;
    // A hop starts this fast and slows by this much a frame (points per frame).
    static constexpr float HOP_SPEED_PT = 4.f;
    static constexpr float HOP_GRAVITY_PT = 0.4f;
    // The broken chest leaves this long after handing over its prize
    // (seconds).
    static constexpr float REMOVE_DELAY_SECONDS = 0.1f;

    // One line of the prize table: the draw d (0 to 99) up to which it holds,
    // the prize's kind and its amount (the blast's damage).
    struct PRIZE {
        int lastDraw;
        GAME_OBJECT_TYPE_2 type;
        int amount;
    };
    static constexpr int PRIZE_COUNT = 6;
    static const PRIZE PRIZES[PRIZE_COUNT];
    // The prize kind for a draw d (0 to 99) and, for the enemy line, the
    // second draw e that picks bug, turtle, porcupine or butterfly.
    static GAME_OBJECT_TYPE_2 prizeTypeFor(int d, int e);
    // The record of that prize at `position` (amount or damage filled in).
    static TILE_MAP_DATA prizeRecordFor(int d, int e, const stage::Vec2& position);

    // Stands on its cell; null without the frame.
    static BoxTrap* create(TILE_MAP_DATA& record);
    bool selfInit(TILE_MAP_DATA& record);
    using BaseEnemy::selfInit;

    void createBody(b2World* world) override { GameObject::createBody(world); }
    // It settles onto what is under it, or hops after a bump.
    stage::Vec2 move() override;
    bool resetVerticalVelocity() override;
    bool revertDirection() override { return true; }
    // A bump from below: a hop, nothing broken.
    void runAnimateDeathbyTerrain(stage::Ref* target, stage::SEL_CallFuncN member) override;
    void update(float dt) override;
    // Broken: the prize is drawn and kept until the break animation ends.
    void runAnimateDeath(stage::Ref* target, stage::SEL_CallFuncN member) override;

    GameObject* getPrize() const { return _prize; }
    bool getIsHopping() const { return _hopping; }

    ~BoxTrap() override;

protected:
    template <typename Kind>
    friend Kind* createEnemyKind(TILE_MAP_DATA& record, const std::string& frame);
    BoxTrap() = default;

    // The prize goes to the receiver, then the chest leaves.
    void handOverPrize();

    GameObject* _prize = nullptr;
    stage::Ref* _prizeTarget = nullptr;
    stage::SEL_CallFuncN _prizeMember = nullptr;
    bool _hopping = false;
    bool _handedOver = false;
};
