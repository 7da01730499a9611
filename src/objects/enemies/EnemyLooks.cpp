/*
 * Picks skeleton names by world and plays effects under the sound setting. An id of 0 means no
 * sound throughout, so callers can pass the result of playSound() to stopSound() without checking
 * it.
 */
#include "objects/enemies/EnemyLooks.h"

#include <cstdio>

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "game/LevelScore.h"

using namespace stage;

namespace enemy_looks {

namespace {
constexpr int FIRST_WORLD = 1;
constexpr int LAST_WORLD = 5;
} // namespace

int currentArtWorld()
{
    const int world = LevelScore::getInstance()->getCurrentWorld();
    return world < FIRST_WORLD || world > LAST_WORLD ? FIRST_WORLD : world;
}

std::string skeletonStem(const char* pattern, bool secondWorldUsesFirst)
{
    int world = currentArtWorld();
    if (secondWorldUsesFirst && world == 2) world = 1;
    char stem[128];
    // A name longer than 127 characters is cut off to fit the buffer.
    std::snprintf(stem, sizeof stem, pattern, world);
    return stem;
}

unsigned playSound(const char* file, bool loop)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!config || !config->getTurnOnSound()) return 0;
    return AudioEngine::getInstance()->playEffect(file, loop);
}

void stopSound(unsigned& id)
{
    if (id == 0) return;
    AudioEngine::getInstance()->stopEffect(id);
    // Zeroing the caller's id makes a repeated stop do nothing.
    id = 0;
}

} // namespace enemy_looks
