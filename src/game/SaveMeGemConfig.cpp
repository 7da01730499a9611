/*
 * Loads a table from save ordinal to gem price once and answers lookups from it. The parser turns
 * each record into an offer or drops it, and load() copies the kept ones into the map.
 */
#include "game/SaveMeGemConfig.h"

#include "game/JsonUtil.h"

namespace {

const char* const kSaveMeConfigFile = "sync_assets/saveme.json";
// What an offer may hold: the how-many-th save of a level it prices, and its
// price in gems.
const int kMaxTimes = 1000;
const int kMaxGems = 1000000;

SaveMeGemConfig* s_saveMeConfig = nullptr;

} // namespace

SaveMeGemConfig::SaveMeOffer* SaveMeGemConfig::SaveMeGemConfigParser::parse(const rapidjson::Value& value)
{
    if (!JsonUtil::hasNumber(value, "times")) return nullptr;
    const int times = numbers.getInt(value, "times", 1, kMaxTimes, 0);
    // 0 lies under the lowest ordinal, 1, so it marks a record with no usable one.
    if (times == 0) return nullptr;
    auto* offer = new SaveMeOffer();
    offer->times = times;
    offer->gems = numbers.getInt(value, "gems", 0, kMaxGems, 0);
    return offer;
}

SaveMeGemConfig* SaveMeGemConfig::getInstance()
{
    if (!s_saveMeConfig) {
        s_saveMeConfig = new SaveMeGemConfig();
        s_saveMeConfig->load();
    }
    return s_saveMeConfig;
}

void SaveMeGemConfig::destroyInstance()
{
    delete s_saveMeConfig;
    s_saveMeConfig = nullptr;
}

void SaveMeGemConfig::load()
{
    SaveMeGemConfigParser parser;
    // emplace() leaves an existing key alone: of two records with the same times, the first one
    // read sets the price.
    for (auto& offer : JsonUtil::read(kSaveMeConfigFile, parser)) _gems.emplace(offer->times, offer->gems);
}

int SaveMeGemConfig::getGemForTimes(int times) const
{
    auto it = _gems.find(times);
    return it == _gems.end() ? 0 : it->second;
}
