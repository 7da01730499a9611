#pragma once
// The particle system under the name game code creates it by: every particle
// is a textured quad, drawn in one batch.
#include <string>

#include "engine/particles/ParticleSystem.h"

namespace stage {

class ParticleSystemQuad : public ParticleSystem {
public:
    // Null (with a log line) when the list is missing, malformed or has no usable texture.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithTotalParticles(int count);

protected:
    ParticleSystemQuad() = default;
};

} // namespace stage
