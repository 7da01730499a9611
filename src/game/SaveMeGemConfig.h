#pragma once
// The gem price of each successive save-me continue within a level, from
// "sync_assets/saveme.json", read once on first use.
#include <map>

#include "game/IJsonParser.h"

class SaveMeGemConfig {
public:
    struct SaveMeOffer {
        int times = 0;  // ordinal of the game over within the level, from 1
        int gems = 0;
    };

    class SaveMeGemConfigParser : public IJsonParser<SaveMeOffer> {
    public:
        // Null for a record without "times".
        SaveMeOffer* parse(const rapidjson::Value& value) override;
    };

    static SaveMeGemConfig* getInstance();
    static void destroyInstance();

    // The price of the n-th offer, or 0 when there is none (no offer is made).
    int getGemForTimes(int times) const;
    const std::map<int, int>& getGems() const { return _gems; }

private:
    SaveMeGemConfig() = default;
    void load();

    std::map<int, int> _gems;
};
