#pragma once
// The process's random generators under one seed, so a seeded run replays:
// the engine's own generator and the C library's rand() and drand48(), which
// game code calls directly. Main-thread use only.
#include <cstdint>
#include <random>

namespace stage {

// Seeds the engine generator, srand() and srand48() together.
void seedRandom(uint32_t seed);
// Uniform in [a, b], both ends included; the ends may come in either order.
int randomInt(int a, int b);
// Uniform in [0, 1).
float random01();
// The engine generator itself, for distributions of the caller's own.
std::mt19937& randomEngine();

} // namespace stage
