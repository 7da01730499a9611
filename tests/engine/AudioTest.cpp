/*
 * Checks sound playback mostly without an audio device, where a sound's length is counted in
 * director frames and a test can name the exact frame on which it ends. The fixture writes small
 * WAV files, adds their directory to the search path and collects log lines, then turns the device
 * off before a test first asks for the engine. Tests start sounds, run frames and look at what
 * still plays. One test turns the device back on and uses loops there, so its checks do not depend
 * on real time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

using namespace stage;
namespace fs = std::filesystem;

namespace {

constexpr int RATE_HZ = 44100;

// Builds a mono 16-bit PCM WAV file in memory: a 44-byte header, then two bytes for each frame.
// For 22050 frames that is 44100 bytes of data and 44144 bytes in all.
std::string wavBytes(int frames, int rate = RATE_HZ)
{
    // WAV numbers are little-endian. Shifting the bytes out one at a time, lowest first, gives the
    // same file on any host.
    auto le32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    };
    auto le16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v);
        s += static_cast<char>(v >> 8);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 bytes of header, plus the data.
    le32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    le32(s, 16);
    le16(s, 1);  // PCM
    le16(s, 1);  // mono
    le32(s, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame, then bits per sample. For one 16-bit channel these
    // are rate * 2, 2 and 16, and they have to agree with each other.
    le32(s, static_cast<uint32_t>(rate) * 2);
    le16(s, 2);
    le16(s, 16);
    s += "data";
    le32(s, dataBytes);
    // The peak of 8000 fits a signed 16-bit sample. The cast to unsigned wraps negative values
    // into their two's complement form.
    for (int i = 0; i < frames; ++i) le16(s, static_cast<uint16_t>(std::lround(8000 * std::sin(i * 0.05))));
    return s;
}

// Frames of the game clock a sound of `sampleFrames` lasts.
uint64_t gameFrames(uint64_t sampleFrames, int rate = RATE_HZ)
{
    // Rounded up, so a started frame counts whole. At 44100 Hz, 22050 samples give 30 frames, 4410
    // give 6, and 100 samples (0.14 of a frame) give 1.
    return static_cast<uint64_t>(std::ceil(static_cast<double>(sampleFrames) / rate * 60.0));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sound");
        write("sound/half.wav", wavBytes(RATE_HZ / 2));
        write("sound/click.wav", wavBytes(RATE_HZ / 10));
        write("sound/garbage.ogg", "this is not a sound file at all");
        std::string wav = wavBytes(RATE_HZ / 2);
        // The header still promises 44100 data bytes, but the file stops after 22072 bytes, of
        // which 22028 are data.
        write("sound/truncated.wav", wav.substr(0, wav.size() / 2));
        FileUtils::getInstance()->addSearchPath(dir.string());
        // The sink holds this fixture's address, so TearDown has to remove it before the fixture
        // goes away.
        Log::setSink([this](LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
        previousLevel = Log::getMinLevel();
        Log::setMinLevel(LogLevel::Debug);
        // Set before a test's first getInstance(), so the engine already starts without a device.
        AudioEngine::setDeviceEnabled(false);
    }
    void TearDown() override
    {
        // The engine ends while the device is still switched off; only then is the setting put
        // back for other tests. The sink is still in place at this point, so lines logged while
        // ending have somewhere to go.
        AudioEngine::end();
        AudioEngine::setDeviceEnabled(true);
        Log::setSink(nullptr);
        Log::setMinLevel(previousLevel);
        FileUtils::getInstance()->reset();
        Director::getInstance()->reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps bytes equal to a newline from being translated. The temporary stream
        // closes at the end of the statement, so the file is complete on return.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    void runFrames(uint64_t frames)
    {
        for (uint64_t i = 0; i < frames; ++i) Director::getInstance()->mainLoop();
    }
    bool logged(const std::string& text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Makes an Ogg Vorbis file with sox; false when sox is not installed.
    bool makeOgg(const std::string& name, double seconds)
    {
        const std::string command = "sox -n -r 44100 -c 1 \"" + (dir / name).string() + "\" synth " +
                                    std::to_string(seconds) + " sine 440 2>/dev/null";
        // The exit status alone is not trusted: the file has to exist too.
        return std::system(command.c_str()) == 0 && fs::exists(dir / name);
    }

    fs::path dir;
    std::vector<std::string> lines;
    LogLevel previousLevel = LogLevel::Info;
};

TEST_F(AudioTest, HeadlessOneShotEffectEndsAfterItsLengthInFrames)
{
    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned id = audio->playEffect("sound/half.wav");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(logged("audio: effect sound/half.wav id " + std::to_string(id)));
    const uint64_t length = gameFrames(RATE_HZ / 2);
    // 29 of the 30 frames: the effect has to be there on its last frame and gone after one more.
    runFrames(length - 1);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    ASSERT_EQ(audio->getPlayingEffects().size(), 1u);
    EXPECT_EQ(audio->getPlayingEffects()[0].path, "sound/half.wav");
    runFrames(1);
    EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_TRUE(audio->getPlayingEffects().empty());
}

TEST_F(AudioTest, HeadlessLoopingEffectPlaysUntilStoppedAndIdsAreDistinct)
{
    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned loop = audio->playEffect("sound/click.wav", true);
    const unsigned once = audio->playEffect("sound/click.wav");
    ASSERT_NE(loop, 0u);
    ASSERT_NE(once, 0u);
    EXPECT_NE(loop, once);
    // 6 * 20 = 120 frames, enough for the single effect to end and for the loop to start over many
    // times.
    runFrames(gameFrames(RATE_HZ / 10) * 20);
    EXPECT_TRUE(audio->isEffectPlaying(loop));
    EXPECT_FALSE(audio->isEffectPlaying(once));
    audio->stopEffect(loop);
    EXPECT_FALSE(audio->isEffectPlaying(loop));

    audio->playEffect("sound/click.wav", true);
    audio->playEffect("sound/half.wav", true);
    EXPECT_EQ(audio->getPlayingEffects().size(), 2u);
    audio->stopAllEffects();
    EXPECT_TRUE(audio->getPlayingEffects().empty());
}

TEST_F(AudioTest, PausedEffectKeepsItsRemainingLength)
{
    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned id = audio->playEffect("sound/half.wav");
    const uint64_t length = gameFrames(RATE_HZ / 2);
    runFrames(10);
    audio->pauseAllEffects();
    // 90 frames, three times the whole length, go by while paused and must not count. With 10
    // played before and 19 + 1 after, the effect ends on its 30th played frame.
    runFrames(length * 3);
    // A paused effect still counts as playing. Paused music does not, as the music tests expect.
    // The assertion also guards the [0] below.
    ASSERT_TRUE(audio->isEffectPlaying(id));
    EXPECT_TRUE(audio->getPlayingEffects()[0].paused);
    audio->resumeAllEffects();
    runFrames(length - 10 - 1);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    runFrames(1);
    EXPECT_FALSE(audio->isEffectPlaying(id));
}

TEST_F(AudioTest, HeadlessMusicKeepsPlayPauseAndStopBooks)
{
    AudioEngine* audio = AudioEngine::getInstance();
    audio->playBackgroundMusic("sound/half.wav", true);
    EXPECT_TRUE(logged("audio: music sound/half.wav loop"));
    runFrames(gameFrames(RATE_HZ / 2) * 4);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getPlayingMusicPath(), "sound/half.wav");
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Pausing keeps the path, so callers can tell paused music from stopped music, whose path is
    // empty.
    EXPECT_EQ(audio->getPlayingMusicPath(), "sound/half.wav");
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getPlayingMusicPath(), "");

    // Played once, the music ends with its length.
    audio->playBackgroundMusic("sound/click.wav", false);
    runFrames(gameFrames(RATE_HZ / 10));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, VolumesAreKeptWithinZeroAndOne)
{
    AudioEngine* audio = AudioEngine::getInstance();
    for (float asked : {0.f, 0.25f, 1.f, 1.5f, -2.f}) {
        audio->setEffectsVolume(asked);
        audio->setBackgroundMusicVolume(asked);
        // Out-of-range requests land on the nearest bound: 1.5 becomes 1 and -2 becomes 0. Values
        // in range must come back exactly, hence no tolerance.
        const float expected = std::min(std::max(asked, 0.f), 1.f);
        EXPECT_EQ(audio->getEffectsVolume(), expected);
        EXPECT_EQ(audio->getBackgroundMusicVolume(), expected);
    }
}

TEST_F(AudioTest, MissingOrBrokenFilesAreLoggedAndIgnored)
{
    AudioEngine* audio = AudioEngine::getInstance();
    // Good music plays first, so the loop below can show that a failed request leaves it running
    // rather than silencing it.
    audio->playBackgroundMusic("sound/half.wav", true);
    std::vector<std::string> bad = {"sound/nowhere.ogg", "sound/garbage.ogg", "sound/truncated.wav", ""};
    if (makeOgg("sound/whole.ogg", 0.3)) {
        std::string ogg = engine_test::readFile(dir / "sound/whole.ogg");
        // The first two thirds keep a valid beginning, so the file looks like Ogg at the start and
        // only the end is missing.
        write("sound/cut.ogg", ogg.substr(0, ogg.size() * 2 / 3));
        bad.push_back("sound/cut.ogg");
    }
    for (const std::string& name : bad) {
        // Emptied each time, so a line about an earlier file cannot satisfy the check. The name is
        // searched for in quotes, which gives even the empty name something to match.
        lines.clear();
        EXPECT_EQ(audio->playEffect(name), 0u) << name;
        EXPECT_TRUE(logged("\"" + name + "\"")) << name;
        audio->playBackgroundMusic(name, true);
        EXPECT_EQ(audio->getPlayingMusicPath(), "sound/half.wav") << name;
    }
    EXPECT_TRUE(audio->getPlayingEffects().empty());
}

TEST_F(AudioTest, OggVorbisLengthComesFromTheStream)
{
    if (!makeOgg("sound/tone.ogg", 0.25)) GTEST_SKIP() << "sox is not installed";
    const std::string ogg = engine_test::readFile(dir / "sound/tone.ogg");
    std::vector<uint8_t> bytes(ogg.begin(), ogg.end());
    SoundFileInfo info;
    std::string error;
    ASSERT_TRUE(SoundFileInfo::read(bytes.data(), bytes.size(), info, error)) << error;
    EXPECT_EQ(info.format, SoundFileInfo::Format::OGG_VORBIS);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 1);
    // A quarter of a second is 11025 sample frames, or 15 game frames, so the effect below must
    // play through 14 and be gone after the 15th.
    EXPECT_EQ(info.frames, 44100u / 4);

    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned id = audio->playEffect("sound/tone.ogg");
    ASSERT_NE(id, 0u);
    runFrames(gameFrames(info.frames) - 1);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    runFrames(1);
    EXPECT_FALSE(audio->isEffectPlaying(id));
}

TEST_F(AudioTest, WithADeviceLoopsPlayUntilStopped)
{
    // The dummy driver opens a device that plays into nothing.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioEngine::setDeviceEnabled(true);
    AudioEngine* audio = AudioEngine::getInstance();
    // A loop cannot end by itself, so the checks hold however slowly the test runs.
    const unsigned id = audio->playEffect("sound/click.wav", true);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    audio->pauseEffect(id);
    EXPECT_TRUE(audio->isEffectPlaying(id));
    audio->resumeEffect(id);
    audio->stopEffect(id);
    EXPECT_FALSE(audio->isEffectPlaying(id));

    audio->playBackgroundMusic("sound/half.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // With a device too, a file that cannot be read gives id 0, the same answer as without one.
    EXPECT_EQ(audio->playEffect("sound/garbage.ogg"), 0u);
    // The mixer decodes Ogg Vorbis too.
    if (makeOgg("sound/tone.ogg", 0.25)) {
        const unsigned ogg = audio->playEffect("sound/tone.ogg", true);
        EXPECT_NE(ogg, 0u);
        EXPECT_TRUE(audio->isEffectPlaying(ogg));
        audio->playBackgroundMusic("sound/tone.ogg", true);
        EXPECT_EQ(audio->getPlayingMusicPath(), "sound/tone.ogg");
    }
}

} // namespace
