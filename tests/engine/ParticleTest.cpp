// Particle emitters: what they emit frame by frame, when they stop and leave,
// where their particles stay, how their texture and blending are read, and
// what bad lists give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace stage;

namespace {

// Side of the square frame. With one pixel a point, node coordinates can be used directly as pixel
// coordinates.
constexpr int FRAME_SIZE = 64;
// Opaque black, so that a bright pixel can only come from something drawn in the scene.
const Color4B BACKGROUND{0, 0, 0, 255};

// Gives each test a running scene, the fixture directory as search path and a fixed random seed.
// Most tests step the scene by frames and then read the particle count or the drawn pixels.
class ParticleTest : public engine_test::RunningSceneTest {
protected:
    void SetUp() override
    {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->addSearchPath(POCKO_FIXTURES);
        RunningSceneTest::SetUp();
        // Seeded last, so each test starts from the same random sequence however much the base
        // set-up has drawn.
        seedRandom(7);
    }

    void TearDown() override
    {
        // First, because a test's sink may hold a reference to a local of its body, which no
        // longer exists. Nothing logged by the steps below may reach it.
        Log::setSink(nullptr);
        RunningSceneTest::TearDown();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }

    // The running scene drawn into a fresh headless frame, one pixel a point.
    std::vector<uint8_t> drawScene() { return engine_test::drawnPixels(scene, FRAME_SIZE, FRAME_SIZE, BACKGROUND); }

    // Takes y counted upwards as in the scene, while the rows are stored top first: y = 0 reads
    // row 63 and y = 32 reads row 31. Each pixel is four bytes, and the first three must all be
    // above half. Both x and y must lie in 0..63, since there is no range check.
    static bool litAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(FRAME_SIZE - 1 - y) * FRAME_SIZE + x) * 4];
        return p[0] > 128 && p[1] > 128 && p[2] > 128;
    }

    // The smallest list these tests build on; each adds or overwrites the keys it is about. The
    // texture name has no directory, so it must be resolved against the one handed to
    // createWithDictionary.
    static ValueMap minimalList()
    {
        ValueMap dict;
        dict["maxParticles"] = Value(5);
        dict["particleLifespan"] = Value(1.f);
        dict["startParticleSize"] = Value(4.f);
        dict["textureFileName"] = Value("dot.png");
        return dict;
    }

    static std::string fixtureDir() { return std::string(POCKO_FIXTURES) + "/particles"; }

};

// Both fixtures: 30 particles, a 1 s life without variance (30 a second, one
// every other frame), 0.5 s of emission.
class ParticleListTest : public ParticleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParticleListTest, EmitsAtItsRateForItsDurationAndLeavesWhenDone)
{
    ParticleSystem* system = ParticleSystemQuad::create(GetParam());
    ASSERT_NE(system, nullptr);
    // Auto-removal drops the scene's reference, and the checks after it still read the system, so
    // the test holds one of its own until the release at the end.
    system->retain();
    system->setPosition(32, 20);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);

    struct Checkpoint {
        int frame;
        std::size_t alive;
        bool active;
    };
    // Emission stops at 0.5 s with 15 out; each lives 60 frames, so those
    // born on frames 2..16 have died by frame 76.
    const Checkpoint checkpoints[] = {{1, 0, true}, {2, 1, true}, {10, 5, true}, {29, 14, true},
                                      {32, 15, false}, {45, 15, false}, {76, 7, false}};
    int frame = 0;
    for (const Checkpoint& c : checkpoints) {
        // Checkpoints are absolute frame numbers, so only the difference is stepped. They must
        // stay in ascending order.
        frames(c.frame - frame);
        frame = c.frame;
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(system->getParticleCount(), c.alive);
        EXPECT_EQ(system->isActive(), c.active);
        EXPECT_EQ(system->getParent(), scene);
    }
    // The last particle is born on frame 30 and dies by frame 90, so at 95 the system is empty and
    // has taken itself out of the scene.
    frames(95 - frame);
    EXPECT_TRUE(system->isFinished());
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    system->release();
}

INSTANTIATE_TEST_SUITE_P(GravityAndRadial, ParticleListTest,
                         ::testing::Values("particles/gravity.plist", "particles/radial.plist"),
                         [](const ::testing::TestParamInfo<const char*>& tested) {
                             return engine_test::fileCaseName(tested.param);
                         });

TEST_F(ParticleTest, EndlessEmitterKeepsEmittingAndStays)
{
    ParticleSystem* system = ParticleSystem::create("particles/gravity.plist");
    ASSERT_NE(system, nullptr);
    // Read after it has removed itself from the scene.
    system->retain();
    // Replaces the half second given by the list. Auto-removal stays on, to show that an endless
    // emitter does not trigger it while it is active.
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    frames(45);
    // One birth every second frame and no deaths before a particle has lived 60 frames: 45 / 2
    // gives 22.
    EXPECT_EQ(system->getParticleCount(), 22u);
    frames(200);
    EXPECT_TRUE(system->isActive());
    // By now births and deaths balance near rate times life, 30 x 1 s. The pool size of 30 is the
    // hard upper bound, while the exact count may vary a little around each death.
    EXPECT_GT(system->getParticleCount(), 20u);
    EXPECT_LE(system->getParticleCount(), 30u);
    EXPECT_EQ(system->getParent(), scene);
    // Stopping ends emission only. Live particles finish their second, and 70 frames cover that
    // 60-frame life, after which the system removes itself.
    system->stopSystem();
    frames(70);
    EXPECT_EQ(system->getParent(), nullptr);
    system->release();
}

TEST_F(ParticleTest, SameSeedDrawsTheSameParticles)
{
    // Draws one emitter after 20 frames for a given seed. The previous run's emitter is removed
    // first so it cannot show in the picture, and the seed is set before creation so that any
    // random draw made from there on is repeatable.
    auto run = [this](uint32_t seed) {
        scene->removeAllChildren();
        seedRandom(seed);
        ParticleSystem* system = ParticleSystem::create("particles/gravity.plist");
        EXPECT_NE(system, nullptr);
        // EXPECT does not leave the lambda, so the null case returns an empty picture by hand.
        if (!system) return std::vector<uint8_t>();
        system->setPosition(32, 16);
        scene->addChild(system);
        frames(20);
        return drawScene();
    };
    std::vector<uint8_t> first = run(7);
    std::vector<uint8_t> again = run(7);
    std::vector<uint8_t> other = run(8);
    // Two failed runs would both be empty and compare equal, so that case is ruled out first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Equal pictures prove little if nothing was drawn, so at least one bright pixel is required.
    bool anyLit = false;
    for (int y = 0; y < FRAME_SIZE && !anyLit; ++y)
        for (int x = 0; x < FRAME_SIZE && !anyLit; ++x) anyLit = litAt(first, x, y);
    EXPECT_TRUE(anyLit);
}

// One way of moving things after a particle is born. The particle starts at x = 16, and expectedX
// is 16 if it stays behind or 16 + 24 = 40 if it is carried along.
struct PositionCase {
    const char* name;
    ParticleSystem::PositionType type;
    Vec2 emitterMove;
    Vec2 parentMove;
    int expectedX;
};

TEST_F(ParticleTest, PositionTypeDecidesWhatCarriesLiveParticles)
{
    const PositionCase cases[] = {
        {"free particles stay when the emitter moves", ParticleSystem::PositionType::FREE, {24, 0}, {0, 0}, 16},
        {"free particles ride along with the parent", ParticleSystem::PositionType::FREE, {0, 0}, {24, 0}, 40},
        {"relative particles keep their screen spot", ParticleSystem::PositionType::RELATIVE, {0, 0}, {24, 0}, 16},
        {"grouped particles follow the emitter", ParticleSystem::PositionType::GROUPED, {24, 0}, {0, 0}, 40},
    };
    Texture2D* dot = TextureCache::getInstance()->addImage("particles/dot.png");
    ASSERT_NE(dot, nullptr);
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Node* parent = Node::create();
        scene->addChild(parent);
        ParticleSystem* system = ParticleSystem::createWithTotalParticles(1);
        ASSERT_NE(system, nullptr);
        // A copy: the edits below take effect only through setConfig. The long life keeps the
        // single particle alive throughout the case, and 60 a second makes one due on every frame.
        ParticleEmitterConfig config = system->getConfig();
        config.life = 10.f;
        config.emissionRate = 60.f;
        config.startSize = 6.f;
        system->setConfig(config);
        system->setTexture(dot);
        system->setPositionType(c.type);
        system->setPosition(16, 32);
        parent->addChild(system);
        // Long enough for the first birth, while the total of 1 given at creation prevents a
        // second particle from blurring the result.
        frames(2);
        ASSERT_EQ(system->getParticleCount(), 1u);
        // The move comes after the birth, since moving earlier would only change where the
        // particle starts and all position types would look alike.
        system->setPosition(system->getPosition() + c.emitterMove);
        parent->setPosition(parent->getPosition() + c.parentMove);
        std::vector<uint8_t> pixels = drawScene();
        EXPECT_TRUE(litAt(pixels, c.expectedX, 32));
        // Also checks that the other of the two spots is dark, so a particle drawn in both places
        // or over a wide area does not pass.
        EXPECT_FALSE(litAt(pixels, c.expectedX == 16 ? 40 : 16, 32));
    }
}

TEST_F(ParticleTest, BlendFactorsMapToBlendModes)
{
    struct BlendCase {
        int source, destination;
        BlendMode expected;
    };
    // The pair decides, not one factor: 770 gives ALPHA with 771 but ADDITIVE with 1. The pair 0/0
    // comes out as ALPHA.
    const BlendCase cases[] = {{770, 771, BlendMode::ALPHA},
                               {770, 1, BlendMode::ADDITIVE},
                               {1, 1, BlendMode::ADDITIVE},
                               {1, 771, BlendMode::PREMULTIPLIED},
                               {0, 0, BlendMode::ALPHA}};
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + "/" + std::to_string(c.destination));
        ValueMap dict = minimalList();
        dict["blendFuncSource"] = Value(c.source);
        dict["blendFuncDestination"] = Value(c.destination);
        ParticleSystem* system = ParticleSystem::createWithDictionary(dict, fixtureDir(), "inline");
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getBlendMode(), c.expected);
    }
}

TEST_F(ParticleTest, ListKeysBecomeTheEmitterConfiguration)
{
    ParticleSystem* system = ParticleSystem::create("particles/radial.plist");
    ASSERT_NE(system, nullptr);
    const ParticleEmitterConfig& c = system->getConfig();
    EXPECT_EQ(c.mode, ParticleEmitterConfig::Mode::RADIUS);
    EXPECT_EQ(c.maxParticles, 30);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_FLOAT_EQ(c.emissionRate, 30.f);
    EXPECT_FLOAT_EQ(c.startRadius, 4.f);
    EXPECT_FLOAT_EQ(c.endRadius, 30.f);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, 90.f);
    // The marker value is kept as it is in the configuration and not replaced by the start size.
    EXPECT_FLOAT_EQ(c.endSize, ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_FLOAT_EQ(c.sourcePositionVariance.x, 3.f);
}

TEST_F(ParticleTest, EmbeddedPictureIsUsedWhenTheFileIsMissing)
{
    // Gzip'd and base64'd inside the list (8 x 2 pixels; dot.png is 4 x 4).
    ParticleSystem* system = ParticleSystem::create("particles/radial.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    // The size tells the sources apart: 8 x 2 can only be the embedded picture, not dot.png.
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(system->getTexture()->getPixelsHigh(), 2);

    // Plain base64 without compression.
    std::vector<uint8_t> png = FileUtils::getInstance()->getDataFromFile("particles/dot.png");
    ASSERT_FALSE(png.empty());
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Encodes by hand, so the input does not depend on the engine's own encoder. Three bytes are
    // packed into 24 bits and cut into four 6-bit indexes. A single last byte 0x4D gives indexes
    // 19 and 16, hence "TQ==".
    for (std::size_t i = 0; i < png.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(png[i]) << 16;
        if (i + 1 < png.size()) n |= static_cast<uint32_t>(png[i + 1]) << 8;
        if (i + 2 < png.size()) n |= png[i + 2];
        text += alphabet[(n >> 18) & 63];
        text += alphabet[(n >> 12) & 63];
        // The last two characters turn into padding when their byte is missing: two '=' for one
        // leftover byte, one '=' for two.
        text += i + 1 < png.size() ? alphabet[(n >> 6) & 63] : '=';
        text += i + 2 < png.size() ? alphabet[n & 63] : '=';
    }
    ValueMap dict = minimalList();
    // The named file must not exist, or it could be used and the embedded data would go untested.
    // A width of 4 then shows that the data, a copy of dot.png, was decoded.
    dict["textureFileName"] = Value("absent.png");
    dict["textureImageData"] = Value(text);
    ParticleSystem* plain = ParticleSystem::createWithDictionary(dict, fixtureDir(), "inline-plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture()->getPixelsWide(), 4);
}

TEST_F(ParticleTest, BadListsGiveNullAndNameTheSource)
{
    std::vector<std::string> errors;
    // Keeps only error lines, so a warning that happens to mention the source does not satisfy the
    // check.
    Log::setSink([&errors](LogLevel level, const std::string&, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    struct BadCase {
        const char* name;
        ValueMap dict;  // empty: load `name` as a file
    };
    ValueMap zero = minimalList();
    zero["maxParticles"] = Value(0);
    // A pool of two billion would be reserved whole.
    ValueMap huge = minimalList();
    huge["maxParticles"] = Value(2147483647);
    ValueMap noTexture = minimalList();
    noTexture["textureFileName"] = Value("absent.png");
    // Built on the list with the missing file, so the embedded data is the only possible source of
    // a texture and its failure has to surface. The first text is not base64 at all; the next one
    // is well-formed base64 that holds no picture.
    ValueMap badData = noTexture;
    badData["textureImageData"] = Value("!!not base64!!");
    ValueMap notPng = noTexture;
    notPng["textureImageData"] = Value("aGVsbG8gd29ybGQ=");
    const BadCase cases[] = {{"particles/none.plist", {}},
                             {"particles/broken.plist", {}},
                             {"inline-zero", zero},
                             {"inline-huge-pool", huge},
                             {"inline-no-texture", noTexture},
                             {"inline-bad-data", badData},
                             {"inline-not-a-picture", notPng}};
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // File cases are looked up by name, while the others hand over the dictionary with the
        // name as its label. Either way that name must turn up in an error.
        ParticleSystem* system = c.dict.empty() ? ParticleSystem::create(c.name)
                                                : ParticleSystem::createWithDictionary(c.dict, fixtureDir(), c.name);
        EXPECT_EQ(system, nullptr);
        // One matching line is enough, since lower layers may log errors of their own that do not
        // mention the source.
        bool named = false;
        for (const std::string& line : errors) named = named || line.find(c.name) != std::string::npos;
        EXPECT_TRUE(named);
    }
}

} // namespace
