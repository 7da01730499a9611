/*
 * Both factories construct first and let an init inherited from ParticleSystem decide: success
 * hands back an autoreleased object, failure deletes the half-built one here and gives null.
 */
#include "engine/particles/ParticleSystemQuad.h"

namespace stage {

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    auto* system = new ParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count)
{
    auto* system = new ParticleSystemQuad();
    if (system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

} // namespace stage
