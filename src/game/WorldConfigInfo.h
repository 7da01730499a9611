#pragma once
// Per-level time limits and star thresholds from "sync_assets/world.json",
// read once on first use and kept for the process.
#include <map>

#include "game/IJsonParser.h"

class WorldConfigInfo {
public:
    struct WorldParam {
        int world = 0;
        int level = 0;
        int time = 0;     // seconds
        int oneStar = 0;  // score up to which the level earns one star
        int twoStar = 0;  // score up to which it earns two
    };

    class WorldConfigInfoParser : public IJsonParser<WorldParam> {
    public:
        // Null for a record without "world", "level" or "time".
        WorldParam* parse(const rapidjson::Value& value) override;
    };

    static WorldConfigInfo* getInstance();
    // Forgets the loaded file; the next getInstance() reads it again.
    static void destroyInstance();

    // Unique for worlds 1 to 1000 and levels 1 to 999, the range a record
    // may hold.
    static int getKey(int world, int level) { return world * 1000 + level; }

    // Seconds, or 300 for a level the file does not list.
    int getTimeLimitForLevel(int world, int level) const;
    // 0 without a record; else 1, 2 or 3 by the level's thresholds.
    int getStar(int score, int world, int level) const;
    // Null for a level the file does not list.
    const WorldParam* getWorldParam(int world, int level) const;
    const std::map<int, WorldParam>& getParams() const { return _params; }

private:
    WorldConfigInfo() = default;
    void load();

    std::map<int, WorldParam> _params;
};
