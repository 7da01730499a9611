#pragma once
// What the regular enemy kinds share beyond the enemy base: the per-world
// skeleton names, the sprite swapped for its skeleton, and sound effects
// that respect the sound setting and can be stopped by id.
#include <string>

#include "engine/core/Geometry.h"

class BaseEnemy;

namespace enemy_looks {

// The world whose art the enemies wear: the running level's world, or the
// first for a world outside 1 to 5 (a map played on its own).
int currentArtWorld();
// `pattern` with its "%d" replaced by the world; a kind whose second world
// has no art of its own (`secondWorldUsesFirst`) wears the first world's.
std::string skeletonStem(const char* pattern, bool secondWorldUsesFirst = false);
// Plays an effect when the sound setting is on; the id to stop it by, or 0.
unsigned playSound(const char* file, bool loop = false);
// Stops a sound started by playSound and forgets its id.
void stopSound(unsigned& id);

} // namespace enemy_looks
