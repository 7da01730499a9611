#pragma once
// A particle emitter read from a particle-designer property list (or set up in
// code): gravity or radial motion, colour, size and spin over each particle's
// life, drawn as one batch of textured quads at the node's global z. It steps
// in its own per-frame update with the engine's seeded random, so a seeded run
// replays the same particles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Value.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class Texture2D;

// What one emitter does; every angle in degrees, every time in seconds, every
// distance in points. "Variance" fields spread a value uniformly by ± that much.
struct ParticleEmitterConfig {
    enum class Mode { GRAVITY, RADIUS };

    Mode mode = Mode::GRAVITY;
    int maxParticles = 0;
    // Seconds of emission; DURATION_INFINITY emits until stopped.
    float duration = -1.f;
    // Particles a second; a property list derives it as maxParticles / life.
    float emissionRate = 0.f;
    // Direction of emission, counter-clockwise from +x (90 is straight up).
    float angle = 0.f, angleVariance = 0.f;
    float life = 0.f, lifeVariance = 0.f;
    // Where particles are born, relative to the node's origin.
    Vec2 sourcePosition;
    Vec2 sourcePositionVariance;

    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVariance{0, 0, 0, 0};
    // Side of the square quad; an end size of START_SIZE_EQUAL_TO_END_SIZE keeps the start size.
    float startSize = 0.f, startSizeVariance = 0.f;
    float endSize = -1.f, endSizeVariance = 0.f;
    // Spin of the quad, degrees clockwise.
    float startSpin = 0.f, startSpinVariance = 0.f;
    float endSpin = 0.f, endSpinVariance = 0.f;

    // Gravity mode.
    Vec2 gravity;
    float speed = 0.f, speedVariance = 0.f;
    // Along (radial) and across (tangential) the line from the source, points/s².
    float radialAccel = 0.f, radialAccelVariance = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVariance = 0.f;

    // Radius mode: each particle circles the source, going from the start
    // radius to the end radius over its life.
    float startRadius = 0.f, startRadiusVariance = 0.f;
    // START_RADIUS_EQUAL_TO_END_RADIUS keeps the start radius.
    float endRadius = 0.f, endRadiusVariance = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;

    BlendMode blend = BlendMode::ALPHA;
};

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;

    // Where emitted particles live once they are out.
    enum class PositionType {
        // They stay where they were emitted in the parent's space: moving the
        // emitter leaves them behind, moving the parent carries them along.
        FREE,
        // They stay where they were emitted on screen: neither the emitter's
        // nor any ancestor's moves carry them.
        RELATIVE,
        // They move with the emitter.
        GROUPED,
    };

    // A property list found through the search paths; null (with a log line
    // naming the file) when it is missing, malformed or names no usable texture.
    static ParticleSystem* create(const std::string& plistFile);
    // The keys of a particle list already read; relative texture names are
    // looked up in `directory` first, then through the search paths.
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary, const std::string& directory,
                                                const std::string& nameForLog);
    // An empty emitter for `count` particles, to be configured in code.
    static ParticleSystem* createWithTotalParticles(int count);
    ~ParticleSystem() override;

    bool initWithFile(const std::string& plistFile);
    // `directory` is where relative texture names are looked up first;
    // `nameForLog` is the list's name as the caller gave it (log lines, and a
    // second texture lookup beside it through the search paths).
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory,
                            const std::string& nameForLog);
    bool initWithTotalParticles(int count);

    const ParticleEmitterConfig& getConfig() const { return _config; }
    // Replaces the whole configuration; the particle pool follows maxParticles.
    void setConfig(const ParticleEmitterConfig& config);

    // Starts emitting afresh (drops the live particles and the elapsed time).
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return _active; }
    // True once emission has stopped and the last particle has died.
    bool isFinished() const { return !_active && _particles.empty(); }
    std::size_t getParticleCount() const { return _particles.size(); }
    int getTotalParticles() const { return _config.maxParticles; }
    void setTotalParticles(int count);
    // Seconds since emission started.
    float getElapsed() const { return _elapsed; }

    float getDuration() const { return _config.duration; }
    void setDuration(float seconds) { _config.duration = seconds; }
    float getEmissionRate() const { return _config.emissionRate; }
    void setEmissionRate(float perSecond) { _config.emissionRate = perSecond; }
    float getLife() const { return _config.life; }
    void setLife(float seconds) { _config.life = seconds; }
    const Vec2& getSourcePosition() const { return _config.sourcePosition; }
    void setSourcePosition(const Vec2& position) { _config.sourcePosition = position; }
    const Vec2& getPosVar() const { return _config.sourcePositionVariance; }
    void setPosVar(const Vec2& variance) { _config.sourcePositionVariance = variance; }
    ParticleEmitterConfig::Mode getEmitterMode() const { return _config.mode; }
    void setEmitterMode(ParticleEmitterConfig::Mode mode) { _config.mode = mode; }
    const Vec2& getGravity() const { return _config.gravity; }
    void setGravity(const Vec2& gravity) { _config.gravity = gravity; }

    // Removes the system from its parent once it has finished.
    void setAutoRemoveOnFinish(bool remove) { _autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    BlendMode getBlendMode() const { return _config.blend; }
    void setBlendMode(BlendMode blend) { _config.blend = blend; }

    void onEnter() override;
    void onExit() override;
    // Emits, moves and ages the particles by `dt` seconds.
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    ParticleSystem() = default;

private:
    struct Particle {
        // Offset from the node's origin, in the node's space, as if the node
        // had not moved since the particle was born.
        Vec2 pos;
        // The node's origin at birth: parent space for FREE, world for RELATIVE.
        Vec2 origin;
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        // Gravity mode: velocity (points/s) and accelerations.
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        // Radius mode: the circle's centre, angle (radians, counter-clockwise),
        // radius and their rates.
        Vec2 center;
        float angle = 0.f, degreesPerSecond = 0.f;
        float radius = 0.f, deltaRadius = 0.f;
    };

    void addParticle();
    // The node's origin now, in the space the position type keeps particles in.
    Vec2 currentOrigin() const;

    ParticleEmitterConfig _config;
    std::vector<Particle> _particles;
    Texture2D* _texture = nullptr;
    PositionType _positionType = PositionType::FREE;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    float _elapsed = 0.f;
    // Particles owed by the emission rate but not yet emitted.
    double _emitCounter = 0.0;
    // Scratch buffers of the draw, kept to avoid reallocating every frame.
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
};

} // namespace stage
