#pragma once
// Per-enemy-kind tuning from "sync_assets/enemy.json" (speeds, damage, attack
// timing, boss strength and drops), read once on first use.
#include <map>
#include <string>

#include "game/GameObjectTypes.h"
#include "game/IJsonParser.h"

class EnemyConfigInfo {
public:
    // One kind's parameters, with the values a record takes for missing keys.
    struct EnemyParam {
        GAME_OBJECT_TYPE_2 type = GAME_OBJECT_TYPE_2_NONE;
        float speed = 0.8f;            // points per frame
        int damage = 1;                // hearts per hit
        float gap = 5.0f;              // seconds between two attacks
        int freeze = 5;                // seconds of shock, or taps to break free of a web
        int attackRange = 4;           // columns ahead
        float maxAcceleration = 1.2f;  // bosses: highest charge speed factor
        float minAcceleration = 0.5f;  // bosses: lowest charge speed factor
        int hp = 6;
        int coinDrop = 200;
        int icecreamDrop = 200;
        int gemDrop = 200;
        float gemDropRate = 200.0f;
    };

    class EnemyConfigInfoParser : public IJsonParser<EnemyParam> {
    public:
        // Null for a record without "type" or whose type names no enemy.
        EnemyParam* parse(const rapidjson::Value& value) override;
    };

    static EnemyConfigInfo* getInstance();
    static void destroyInstance();

    // Each getter answers its own default for a kind the file does not list.
    float getSpeed(GAME_OBJECT_TYPE_2 type) const;
    int getDamagePerHit(GAME_OBJECT_TYPE_2 type) const;
    float getGapBetweenTwoAttack(GAME_OBJECT_TYPE_2 type) const;
    int getFreezeDuration(GAME_OBJECT_TYPE_2 type) const;
    int getAttackRange(GAME_OBJECT_TYPE_2 type) const;
    float getMaxAcceleration(GAME_OBJECT_TYPE_2 type) const;
    float getMinAcceleration(GAME_OBJECT_TYPE_2 type) const;
    float getHp(GAME_OBJECT_TYPE_2 type) const;
    int getCoinDrop(GAME_OBJECT_TYPE_2 type) const;
    int getIcecreamDrop(GAME_OBJECT_TYPE_2 type) const;
    int getGemDrop(GAME_OBJECT_TYPE_2 type) const;
    float getGemDropRate(GAME_OBJECT_TYPE_2 type) const;

    // Null for a kind the file does not list.
    const EnemyParam* getEnemyParam(GAME_OBJECT_TYPE_2 type) const;

private:
    EnemyConfigInfo() = default;
    void load();

    std::map<GAME_OBJECT_TYPE_2, EnemyParam> _params;
};
