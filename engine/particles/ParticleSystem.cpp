/*
 * Emits, moves and draws the particles of one emitter node. The create functions fill _config from
 * a property list or set just a pool size; addParticle() draws a particle's start values and
 * per-second rates from it, update() emits, ages and moves the particles, and draw() turns the
 * live ones into textured quads. _particles holds just the live ones, in no fixed order, and
 * update() keeps emission from going past _config.maxParticles. The position type decides in which
 * space a birth point is stored, and currentOrigin() and draw() must agree on it.
 */
#include "engine/particles/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace stage {

namespace {

// GL blend factor numbers as particle-designer files store them.
constexpr int GL_ONE_FACTOR = 1;
constexpr int GL_SRC_ALPHA_FACTOR = 770;
constexpr int GL_ONE_MINUS_SRC_ALPHA_FACTOR = 771;
// An embedded picture inflating past this is refused rather than trusted.
constexpr std::size_t MAX_EMBEDDED_IMAGE_BYTES = 16u * 1024u * 1024u;
// Indices are 16 bits, so one draw call holds at most this many quads.
constexpr std::size_t MAX_QUADS_PER_BATCH = 65536 / 4;
constexpr float PI_F = 3.14159265358979f;
// Emission owed is counted in whole particles; this slack keeps a rate that
// divides the frame exactly (60/s at 1/60 s) from losing one to rounding.
constexpr double EMIT_SLACK_PARTICLES = 1e-4;

// Turns 0..1 into -1..1 (0.75 gives 0.5), so base + variance * minus1To1() spreads to both sides
// of the base.
float minus1To1()
{
    return random01() * 2.f - 1.f;
}

float degreesToRadians(float degrees)
{
    return degrees * PI_F / 180.f;
}

float numberFor(const ValueMap& dict, const char* key, float fallback = 0.f)
{
    const Value& v = valueForKey(dict, key);
    return v.isNull() ? fallback : v.asFloat();
}

int intFor(const ValueMap& dict, const char* key, int fallback = 0)
{
    const Value& v = valueForKey(dict, key);
    return v.isNull() ? fallback : v.asInt();
}

Color4F colorFor(const ValueMap& dict, const std::string& stem)
{
    return Color4F(numberFor(dict, (stem + "Red").c_str()), numberFor(dict, (stem + "Green").c_str()),
                   numberFor(dict, (stem + "Blue").c_str()), numberFor(dict, (stem + "Alpha").c_str()));
}

// Gathers six bits per character and writes three bytes for every four characters. Whitespace is
// skipped, padding may be absent, and the URL-safe "-" and "_" are read as "+" and "/". Fails on a
// foreign character, on data after "=", on a single left-over character and on an empty result.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out)
{
    auto sextet = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    out.clear();
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = sextet(c);
        // Characters after padding, or outside the alphabet, mean the text is not base64.
        if (v < 0 || padding) return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return false;
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 19 and 16, so bits is
    // 1232, and 1232 >> 4 is 77, the letter "M".
    if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return !out.empty();
}

bool isCompressed(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 2) return false;
    // gzip magic, or a zlib header (deflate method, checksum of the first two bytes).
    if (bytes[0] == 0x1f && bytes[1] == 0x8b) return true;
    // The two bytes read as one big-endian number must divide by 31: 0x78 0x9c is 30876, or 31 *
    // 996.
    return (bytes[0] & 0x0f) == 8 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

// Inflates block by block and succeeds only if the stream reaches its proper end. On failure out
// may hold part of the data, so callers must check the result.
bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    // 15 + 32: accept both gzip and zlib wrappers.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    out.clear();
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
        // Checked after each block, so out passes the limit by at most one 16 KB chunk before the
        // loop stops.
        if (out.size() > MAX_EMBEDDED_IMAGE_BYTES) {
            status = Z_MEM_ERROR;
            break;
        }
        // Free space left in the chunk shows that inflate() had no more output to give. With a
        // full chunk there may be more, so the loop goes round again even with no input left.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            // The input ended before the stream did.
            status = Z_DATA_ERROR;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// Maps a factor pair to a blend mode: 770/771 is ALPHA, 770/1 and 1/1 are ADDITIVE, 1/771 is
// PREMULTIPLIED. Any other pair is logged and drawn as ALPHA, so it does not stop the effect from
// loading.
BlendMode blendFor(int source, int destination, const std::string& nameForLog)
{
    if (source == GL_SRC_ALPHA_FACTOR && destination == GL_ONE_MINUS_SRC_ALPHA_FACTOR) return BlendMode::ALPHA;
    if ((source == GL_SRC_ALPHA_FACTOR || source == GL_ONE_FACTOR) && destination == GL_ONE_FACTOR)
        return BlendMode::ADDITIVE;
    if (source == GL_ONE_FACTOR && destination == GL_ONE_MINUS_SRC_ALPHA_FACTOR) return BlendMode::PREMULTIPLIED;
    STAGE_LOG_WARN("ParticleSystem: %s: blend factors %d/%d are not offered; drawing with alpha blending",
                   nameForLog.c_str(), source, destination);
    return BlendMode::ALPHA;
}

std::string directoryOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    auto* system = new ParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary, const std::string& directory,
                                                     const std::string& nameForLog)
{
    auto* system = new ParticleSystem();
    if (system->initWithDictionary(dictionary, directory, nameForLog)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count)
{
    auto* system = new ParticleSystem();
    if (system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem::~ParticleSystem()
{
    STAGE_SAFE_RELEASE(_texture);
}

// Sets the pool limit and reserves the memory up front, so emission up to count never reallocates
// the pool. It sets no texture, and draw() shows nothing until there is one.
bool ParticleSystem::initWithTotalParticles(int count)
{
    if (count <= 0) {
        STAGE_LOG_ERROR("ParticleSystem: %d particles is not a usable pool size", count);
        return false;
    }
    if (!Node::init()) return false;
    _config.maxParticles = count;
    _particles.reserve(static_cast<std::size_t>(count));
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->isFileExist(plistFile) ? files->fullPathForFilename(plistFile) : "";
    if (fullPath.empty()) {
        STAGE_LOG_ERROR("ParticleSystem: particle file %s not found", plistFile.c_str());
        return false;
    }
    ValueMap dict = files->getValueMapFromFile(fullPath);
    if (dict.empty()) {
        STAGE_LOG_ERROR("ParticleSystem: particle file %s is empty or not a property list", plistFile.c_str());
        return false;
    }
    return initWithDictionary(dict, directoryOf(fullPath), plistFile);
}

// Builds the whole configuration from the dictionary, then finds a texture. Settings without a
// value fall back to 0 or to the default given here. Returns false for an unusable maxParticles or
// when no texture can be had; _config is already filled in the second case, so a failed object
// must be discarded.
bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& directory,
                                        const std::string& nameForLog)
{
    // No effect needs a bigger pool; a file asking for one is broken, and its
    // pool would be reserved up front.
    constexpr int kMaxParticlesFromFile = 100000;
    int maxParticles = intFor(dict, "maxParticles");
    if (maxParticles <= 0) {
        STAGE_LOG_ERROR("ParticleSystem: %s: maxParticles is missing or not positive", nameForLog.c_str());
        return false;
    }
    if (maxParticles > kMaxParticlesFromFile) {
        STAGE_LOG_ERROR("ParticleSystem: %s: maxParticles %d is more than %d", nameForLog.c_str(), maxParticles,
                        kMaxParticlesFromFile);
        return false;
    }
    if (!initWithTotalParticles(maxParticles)) return false;

    ParticleEmitterConfig c;
    // Repeated here because _config = c below replaces the value that initWithTotalParticles()
    // stored.
    c.maxParticles = maxParticles;
    c.duration = numberFor(dict, "duration", DURATION_INFINITY);
    int emitterType = intFor(dict, "emitterType");
    if (emitterType != 0 && emitterType != 1) {
        STAGE_LOG_WARN("ParticleSystem: %s: unknown emitterType %d; using gravity", nameForLog.c_str(), emitterType);
    }
    c.mode = emitterType == 1 ? ParticleEmitterConfig::Mode::RADIUS : ParticleEmitterConfig::Mode::GRAVITY;
    c.angle = numberFor(dict, "angle");
    c.angleVariance = numberFor(dict, "angleVariance");
    c.life = numberFor(dict, "particleLifespan");
    c.lifeVariance = numberFor(dict, "particleLifespanVariance");
    // The file's source position goes to the node itself further down; also putting it here would
    // shift the particles twice.
    c.sourcePosition = Vec2::ZERO;
    c.sourcePositionVariance = Vec2(numberFor(dict, "sourcePositionVariancex"),
                                    numberFor(dict, "sourcePositionVariancey"));
    c.startColor = colorFor(dict, "startColor");
    c.startColorVariance = colorFor(dict, "startColorVariance");
    c.endColor = colorFor(dict, "finishColor");
    c.endColorVariance = colorFor(dict, "finishColorVariance");
    c.startSize = numberFor(dict, "startParticleSize");
    c.startSizeVariance = numberFor(dict, "startParticleSizeVariance");
    // Without a finish size the marker value makes addParticle() keep the start size for the whole
    // life.
    c.endSize = numberFor(dict, "finishParticleSize", START_SIZE_EQUAL_TO_END_SIZE);
    c.endSizeVariance = numberFor(dict, "finishParticleSizeVariance");
    c.startSpin = numberFor(dict, "rotationStart");
    c.startSpinVariance = numberFor(dict, "rotationStartVariance");
    c.endSpin = numberFor(dict, "rotationEnd");
    c.endSpinVariance = numberFor(dict, "rotationEndVariance");

    c.gravity = Vec2(numberFor(dict, "gravityx"), numberFor(dict, "gravityy"));
    c.speed = numberFor(dict, "speed");
    c.speedVariance = numberFor(dict, "speedVariance");
    c.radialAccel = numberFor(dict, "radialAcceleration");
    c.radialAccelVariance = numberFor(dict, "radialAccelVariance");
    c.tangentialAccel = numberFor(dict, "tangentialAcceleration");
    c.tangentialAccelVariance = numberFor(dict, "tangentialAccelVariance");

    // In radius mode particles run from maxRadius to minRadius, whichever of the two is larger.
    c.startRadius = numberFor(dict, "maxRadius");
    c.startRadiusVariance = numberFor(dict, "maxRadiusVariance");
    c.endRadius = numberFor(dict, "minRadius");
    c.endRadiusVariance = numberFor(dict, "minRadiusVariance");
    c.rotatePerSecond = numberFor(dict, "rotatePerSecond");
    c.rotatePerSecondVariance = numberFor(dict, "rotatePerSecondVariance");

    if (c.life > 0.f) {
        // Births then roughly balance deaths at a full pool: 200 particles living 2 s give 100 per
        // second.
        c.emissionRate = static_cast<float>(maxParticles) / c.life;
    } else {
        STAGE_LOG_WARN("ParticleSystem: %s: particleLifespan is not positive; nothing will be emitted",
                       nameForLog.c_str());
        c.emissionRate = 0.f;
    }
    c.blend = blendFor(intFor(dict, "blendFuncSource", GL_SRC_ALPHA_FACTOR),
                       intFor(dict, "blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA_FACTOR), nameForLog);
    _config = c;

    // The designer's canvas position of the emitter; callers usually place
    // the node themselves afterwards.
    setPosition(numberFor(dict, "sourcePositionx"), numberFor(dict, "sourcePositiony"));

    // The texture: a file beside the list (or through the search paths),
    // else the picture carried inside the list.
    FileUtils* files = FileUtils::getInstance();
    TextureCache* cache = TextureCache::getInstance();
    std::string textureName = valueForKey(dict, "textureFileName").asString();
    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        std::vector<std::string> candidates;
        if (!directory.empty() && !files->isAbsolutePath(textureName)) candidates.push_back(directory + "/" + textureName);
        std::string listDir = directoryOf(nameForLog);
        if (!listDir.empty() && !files->isAbsolutePath(textureName)) candidates.push_back(listDir + "/" + textureName);
        candidates.push_back(textureName);
        // The places are tried in order: beside the resolved file, beside the name as given, then
        // the bare name. A file that exists but does not load lets the search go on.
        for (const std::string& candidate : candidates) {
            if (files->isFileExist(candidate)) {
                texture = cache->addImage(candidate);
                if (texture) break;
            }
        }
    }
    if (!texture) {
        std::string embedded = valueForKey(dict, "textureImageData").asString();
        if (!embedded.empty()) {
            // Keyed by the list, so two lists embedding different pictures under
            // one texture name do not share a texture.
            std::string key = directory + "|" + nameForLog + "#textureImageData";
            texture = cache->getTextureForKey(key);
            if (!texture) {
                std::vector<uint8_t> bytes;
                // A <data> entry arrives already decoded; a <string> holds base64.
                bool ok = true;
                if (embedded.size() >= 8 && static_cast<unsigned char>(embedded[0]) == 0x89 &&
                    embedded.compare(1, 3, "PNG") == 0) {
                    bytes.assign(embedded.begin(), embedded.end());
                } else {
                    std::vector<uint8_t> raw(embedded.begin(), embedded.end());
                    // Data already compressed is taken as it is; anything else must be base64,
                    // whose decoded bytes may again be compressed or be the picture itself. Base64
                    // of gzip data begins with "H4": 0x4834 leaves 8 when divided by 31, so that
                    // text is not taken for a zlib header.
                    if (!isCompressed(raw)) ok = decodeBase64(embedded, raw);
                    if (ok && isCompressed(raw)) {
                        ok = inflateBytes(raw, bytes);
                    } else {
                        bytes = std::move(raw);
                    }
                }
                if (!ok) {
                    STAGE_LOG_ERROR("ParticleSystem: %s: textureImageData is not base64 or gzip/zlib data",
                                    nameForLog.c_str());
                } else {
                    Texture2D* decoded =
                        Texture2D::createWithImageData(bytes.data(), bytes.size(), nameForLog + " textureImageData");
                    if (decoded) texture = cache->addTexture(decoded, key);
                }
            }
        }
    }
    if (!texture) {
        STAGE_LOG_ERROR("ParticleSystem: %s: no texture (textureFileName \"%s\" not found and no usable "
                        "textureImageData)",
                        nameForLog.c_str(), textureName.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

// Replaces the settings, with a negative pool size taken as 0 and surplus particles cut off. Live
// particles keep the colours, sizes and rates drawn at birth, but the next update() already reads
// mode, gravity and sourcePosition from the new settings.
void ParticleSystem::setConfig(const ParticleEmitterConfig& config)
{
    _config = config;
    if (_config.maxParticles < 0) _config.maxParticles = 0;
    if (_particles.size() > static_cast<std::size_t>(_config.maxParticles))
        _particles.resize(static_cast<std::size_t>(_config.maxParticles));
}

void ParticleSystem::setTotalParticles(int count)
{
    ParticleEmitterConfig c = _config;
    c.maxParticles = count;
    setConfig(c);
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    assignRetained(_texture, texture);
}

void ParticleSystem::resetSystem()
{
    _active = true;
    _elapsed = 0.f;
    _emitCounter = 0.0;
    _particles.clear();
}

// Ends emission only; living particles are moved and drawn until their time is up. The counter is
// cleared so that no owed fraction carries over into a later start.
void ParticleSystem::stopSystem()
{
    _active = false;
    _elapsed = _config.duration;
    _emitCounter = 0.0;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// Gives the node's origin in the space where particles stay put: the parent's for FREE, the
// world's for RELATIVE. GROUPED particles move with the node and need no origin. draw() undoes the
// same transform.
Vec2 ParticleSystem::currentOrigin() const
{
    switch (_positionType) {
    case PositionType::FREE:
        return getNodeToParentTransform().apply(Vec2::ZERO);
    case PositionType::RELATIVE:
        return getNodeToWorldTransform().apply(Vec2::ZERO);
    case PositionType::GROUPED:
        break;
    }
    return Vec2::ZERO;
}

// Appends one particle with values drawn at random around the configuration. The caller must check
// the pool limit. Colour, size, rotation and radius are stored with a per-second rate, so update()
// needs no end values. Of the two motion modes just the chosen one's fields are filled.
void ParticleSystem::addParticle()
{
    const ParticleEmitterConfig& c = _config;
    Particle p;
    p.timeToLive = std::max(0.f, c.life + c.lifeVariance * minus1To1());
    p.pos = Vec2(c.sourcePosition.x + c.sourcePositionVariance.x * minus1To1(),
                 c.sourcePosition.y + c.sourcePositionVariance.y * minus1To1());
    p.origin = currentOrigin();

    auto channel = [](float base, float variance) { return std::clamp(base + variance * minus1To1(), 0.f, 1.f); };
    Color4F start(channel(c.startColor.r, c.startColorVariance.r), channel(c.startColor.g, c.startColorVariance.g),
                  channel(c.startColor.b, c.startColorVariance.b), channel(c.startColor.a, c.startColorVariance.a));
    Color4F end(channel(c.endColor.r, c.endColorVariance.r), channel(c.endColor.g, c.endColorVariance.g),
                channel(c.endColor.b, c.endColorVariance.b), channel(c.endColor.a, c.endColorVariance.a));
    const float life = p.timeToLive;
    // An alpha going from 1 to 0 over 2 s gives -0.5 per second. A life of 0 gives a rate of 0
    // instead of a division by zero.
    auto rate = [life](float from, float to) { return life > 0.f ? (to - from) / life : 0.f; };
    p.color = start;
    p.deltaColor = Color4F(rate(start.r, end.r), rate(start.g, end.g), rate(start.b, end.b), rate(start.a, end.a));

    float startSize = std::max(0.f, c.startSize + c.startSizeVariance * minus1To1());
    float endSize = startSize;
    if (c.endSize != START_SIZE_EQUAL_TO_END_SIZE) endSize = std::max(0.f, c.endSize + c.endSizeVariance * minus1To1());
    p.size = startSize;
    p.deltaSize = rate(startSize, endSize);

    float startSpin = c.startSpin + c.startSpinVariance * minus1To1();
    float endSpin = c.endSpin + c.endSpinVariance * minus1To1();
    p.rotation = startSpin;
    p.deltaRotation = rate(startSpin, endSpin);

    float angle = degreesToRadians(c.angle + c.angleVariance * minus1To1());
    if (c.mode == ParticleEmitterConfig::Mode::GRAVITY) {
        float speed = c.speed + c.speedVariance * minus1To1();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVariance * minus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * minus1To1();
    } else {
        float startRadius = c.startRadius + c.startRadiusVariance * minus1To1();
        float endRadius = startRadius;
        if (c.endRadius != START_RADIUS_EQUAL_TO_END_RADIUS) endRadius = c.endRadius + c.endRadiusVariance * minus1To1();
        p.radius = startRadius;
        p.deltaRadius = rate(startRadius, endRadius);
        p.angle = angle;
        // Despite its name the field holds radians per second, matching p.angle.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVariance * minus1To1());
        // Radius-mode particles circle their birth point, on the circle from the start.
        p.center = p.pos;
        p.pos = Vec2(p.center.x + std::cos(angle) * startRadius, p.center.y + std::sin(angle) * startRadius);
    }
    _particles.push_back(p);
}

// One step: emit what is owed, advance the emitter's clock, then age and move the particles. Those
// born in this call are aged by the full dt as well, so one with a life no longer than dt is gone
// before draw() sees it.
void ParticleSystem::update(float dt)
{
    const std::size_t total = static_cast<std::size_t>(std::max(0, _config.maxParticles));
    if (_active && _config.emissionRate > 0.f) {
        if (_particles.size() < total) {
            _emitCounter += static_cast<double>(dt) * _config.emissionRate;
            // At 30 per second and 1/60 s the counter gains 0.5 a frame and pays out one particle
            // every second frame. A long dt can pay out several at once.
            while (_particles.size() < total && _emitCounter >= 1.0 - EMIT_SLACK_PARTICLES) {
                addParticle();
                _emitCounter -= 1.0;
            }
            // The slack lets a counter of 0.99995 pay out a whole particle and leaves -0.00005,
            // which is dropped here.
            if (_emitCounter < 0.0) _emitCounter = 0.0;
        } else {
            // A full pool does not save up emission for later.
            _emitCounter = 0.0;
        }
    }
    if (_active) {
        _elapsed += dt;
        if (_config.duration != DURATION_INFINITY && _elapsed >= _config.duration) stopSystem();
    }

    const bool gravityMode = _config.mode == ParticleEmitterConfig::Mode::GRAVITY;
    std::size_t i = 0;
    while (i < _particles.size()) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle takes the dead one's slot: removal stays cheap
            // and the draw order of one emitter's particles does not matter.
            p = _particles.back();
            _particles.pop_back();
            // No step forward: slot i now holds the moved particle, which has not been aged in
            // this frame.
            continue;
        }
        if (gravityMode) {
            Vec2 radial = p.pos - _config.sourcePosition;
            radial = radial.getNormalized();
            // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _config.gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(p.center.x + std::cos(p.angle) * p.radius, p.center.y + std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Rounding can carry a size shrinking to 0 just below it. Colours are left unclamped here
        // and are clamped in draw().
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Kept last: removal from the parent may drop the last reference and destroy this object, so
    // no member may be touched afterwards.
    if (_autoRemoveOnFinish && isFinished() && getParent()) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

// Builds one quad per particle in node space, turned by the particle's rotation, applies transform
// and hands the triangles over in batches. Draws nothing without a renderer, a texture, live
// particles or some opacity.
void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags)
{
    (void)flags;
    if (!renderer || !_texture || _particles.empty()) return;
    const uint8_t nodeOpacity = getDisplayedOpacity();
    if (nodeOpacity == 0) return;
    const Color3B tint = getDisplayedColor();

    // Particles kept in parent or world space are drawn where they were born:
    // the node's movement since then is undone in the node's own space.
    AffineTransform backToNode = AffineTransform::IDENTITY;
    // A particle born with the node at (100, 0) has that point as its origin. With the node moved
    // to (130, 0), unrotated and unscaled, the origin maps to (-30, 0), and the particle stays at
    // 100 in the parent.
    if (_positionType == PositionType::FREE) backToNode = getParentToNodeTransform();
    if (_positionType == PositionType::RELATIVE) backToNode = getWorldToNodeTransform();

    _vertices.clear();
    _indices.clear();
    auto flush = [&]() {
        if (_vertices.empty()) return;
        renderer->addTriangles(getGlobalZOrder(), _texture, _vertices.data(), _vertices.size(), _indices.data(),
                               _indices.size(), _config.blend);
        _vertices.clear();
        _indices.clear();
    };
    const bool premultiply = _config.blend == BlendMode::PREMULTIPLIED;
    for (const Particle& p : _particles) {
        Vec2 center = p.pos;
        if (_positionType != PositionType::GROUPED) center += backToNode.apply(p.origin);
        const float half = p.size * 0.5f;
        // Degrees clockwise, like node rotation.
        const float r = -degreesToRadians(p.rotation);
        const float cr = std::cos(r), sr = std::sin(r);
        // The order is low-left, low-right, high-left, high-right. The texture's v runs the other
        // way, so the low corners take v = 1.
        const Vec2 corners[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        const Vec2 uvs[4] = {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}};

        Color4F c(std::clamp(p.color.r, 0.f, 1.f) * tint.r / 255.f, std::clamp(p.color.g, 0.f, 1.f) * tint.g / 255.f,
                  std::clamp(p.color.b, 0.f, 1.f) * tint.b / 255.f,
                  std::clamp(p.color.a, 0.f, 1.f) * nodeOpacity / 255.f);
        // Done after the node's opacity went into c.a, so fading the node scales the colour too:
        // red 1 at alpha 0.5 becomes 0.5.
        if (premultiply) {
            c.r *= c.a;
            c.g *= c.a;
            c.b *= c.a;
        }
        const Color4B color = c.toColor4B();
        const uint16_t base = static_cast<uint16_t>(_vertices.size());
        for (int k = 0; k < 4; ++k) {
            // A rotation of 90 gives cr = 0 and sr = -1, so the corner (h, h) goes to (h, -h), a
            // clockwise quarter turn.
            Vec2 local(center.x + corners[k].x * cr - corners[k].y * sr, center.y + corners[k].x * sr + corners[k].y * cr);
            _vertices.push_back(Vertex{transform.apply(local), color, uvs[k]});
        }
        // Two triangles sharing the edge between corners 1 and 2; with base 4 the indices are 4,
        // 5, 6 and 6, 5, 7.
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 3)};
        _indices.insert(_indices.end(), quad, quad + 6);
        // 16384 quads make 65536 vertices, the last of them index 65535, which just fits 16 bits.
        // After the flush base starts at 0 again.
        if (_vertices.size() / 4 >= MAX_QUADS_PER_BATCH) flush();
    }
    flush();
}

} // namespace stage
