#include "engine/core/Random.h"

#include <cstdlib>
#include <utility>

namespace stage {

std::mt19937& randomEngine()
{
    static std::mt19937 engine;
    return engine;
}

void seedRandom(uint32_t seed)
{
    randomEngine().seed(seed);
    std::srand(seed);
    ::srand48(static_cast<long>(seed));
}

int randomInt(int a, int b)
{
    if (a > b) std::swap(a, b);
    // The mapping is written out rather than taken from a standard
    // distribution, whose algorithm differs between libraries, so a seed
    // gives the same numbers on every build.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a)) + 1;
    std::mt19937& engine = randomEngine();
    if (span > 0xFFFFFFFFull) return static_cast<int>(static_cast<int64_t>(a) + engine());
    // Draws past the largest multiple of the span are redrawn so every
    // outcome is equally likely.
    uint64_t limit = (0x100000000ull / span) * span;
    uint64_t draw;
    do {
        draw = engine();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(draw % span));
}

float random01()
{
    // 24 bits fill a float's mantissa exactly, so 1.0 is never reached.
    return static_cast<float>(randomEngine()() >> 8) * (1.0f / 16777216.0f);
}

} // namespace stage
