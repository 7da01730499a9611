#pragma once
// The starting wallet of a new player and the gems a free-gem video grants,
// from "sync_assets/json/player.json" (its last object), read once on first use.
#include "game/IJsonParser.h"

class PlayerConfigInfo {
public:
    struct PlayerParam {
        int life = 0;
        int kem = 0;
        int gem = 0;
        int coin = 0;
        int heath = 0;
        int magnet = 0;
        int x2Score = 0;
        int freeGemWatchVideo = 0;
    };

    class PlayerConfigInfoParse : public IJsonParser<PlayerParam> {
    public:
        // Null for an element that is not an object.
        PlayerParam* parse(const rapidjson::Value& value) override;
    };

    static PlayerConfigInfo* getInstance();
    static void destroyInstance();

    int getLife() const { return _param.life; }
    int getKem() const { return _param.kem; }
    int getGem() const { return _param.gem; }
    int getCoin() const { return _param.coin; }
    int getHeath() const { return _param.heath; }
    int getMagnet() const { return _param.magnet; }
    int getX2Score() const { return _param.x2Score; }
    int getFreeGemWatchVideo() const { return _param.freeGemWatchVideo; }

private:
    PlayerConfigInfo() = default;
    void load();

    PlayerParam _param;
};
