/*
 * Plays one music track and many overlapping effects through SDL_mixer, and keeps track of what is
 * playing even without an audio device. A path goes through soundFor(), which caches the file's
 * details by full path, and the first play or effect preload opens the device through useDevice().
 * With a device, the mixer tells when a sound has ended; without one, the end is worked out from
 * its start frame and its length in frames. Effects are known by id, and s_channelOwners ties each
 * mixing channel to the id that used it last. Handles from the mixer must be freed before the
 * device closes, which closeDevice() takes care of.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundFileInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

namespace stage {

namespace {

constexpr int DEVICE_RATE_HZ = 44100;
constexpr int DEVICE_CHANNELS = 2;
// At 44100 Hz, 1024 frames are about 23 ms of sound. A smaller buffer would react sooner but leave
// less time to refill it.
constexpr int DEVICE_BUFFER_FRAMES = 1024;
// Mixing channels opened with the device; more are added when all are busy.
constexpr int INITIAL_MIX_CHANNELS = 32;
// Turns lengths in seconds into frames. A sound without a device is timed by counted frames, so it
// lasts longer in real time when frames come slower.
constexpr double FRAMES_PER_SECOND = 60.0;

AudioEngine* s_instance = nullptr;
bool s_deviceEnabled = true;

uint64_t currentFrame()
{
    return Director::getInstance()->getTotalFrames();
}

uint64_t lengthInFrames(const SoundFileInfo& info)
{
    // Rounds up so that a part of a frame still counts: 0.51 s is 30.6 frames and becomes 31.
    return static_cast<uint64_t>(std::ceil(info.getDurationSeconds() * FRAMES_PER_SECOND));
}

int mixerVolume(float volume)
{
    // Maps 0 to 1 onto the mixer's whole steps; with a maximum of 128, 0.5 becomes 64.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

float clampVolume(float volume)
{
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    // Negative values must not get through, as SDL_mixer takes them as a query and leaves the
    // volume alone.
    if (!(volume >= 0.f)) return 0.f;
    return std::min(volume, 1.f);
}

} // namespace

struct AudioEngine::Sound {
    std::string fullPath;
    SoundFileInfo info;
    // Stays null until an effect is played or preloaded with a device, and is null again after
    // closeDevice().
    Mix_Chunk* chunk = nullptr;
};

struct AudioEngine::Effect {
    unsigned id = 0;
    std::string path;
    std::string fullPath;
    bool loop = false;
    bool paused = false;
    // -1 when no device plays it.
    int channel = -1;
    // Borrowed from the Sound, which owns it; effectEnded() compares it with what the channel is
    // playing.
    Mix_Chunk* chunk = nullptr;
    // Moved forward on resume by the length of the pause, so the time spent paused does not count.
    uint64_t startFrame = 0;
    uint64_t pausedAtFrame = 0;
    uint64_t lengthFrames = 0;
};

struct AudioEngine::Music {
    std::string path;
    std::string fullPath;
    // Has to be freed by hand before this struct is dropped, as there is no destructor to do it.
    // Null when the track started without a device.
    Mix_Music* handle = nullptr;
    bool loop = false;
    // False after a stop that keeps the data; the handle then waits here for the same file to be
    // played again.
    bool active = false;
    bool paused = false;
    uint64_t startFrame = 0;
    uint64_t pausedAtFrame = 0;
    uint64_t lengthFrames = 0;
};

namespace {
// The effect id that owns each mixing channel, so that a channel reused by a
// newer sound no longer counts for the old id.
std::vector<unsigned> s_channelOwners;
} // namespace

AudioEngine* AudioEngine::getInstance()
{
    if (!s_instance) s_instance = new AudioEngine();
    return s_instance;
}

void AudioEngine::end()
{
    delete s_instance;
    s_instance = nullptr;
}

void AudioEngine::setDeviceEnabled(bool enabled)
{
    s_deviceEnabled = enabled;
    // Turning the device off silences and drops everything playing on it at once. Turning it on
    // opens nothing until a sound next needs it.
    if (!enabled && s_instance) s_instance->closeDevice();
}

bool AudioEngine::isDeviceEnabled()
{
    return s_deviceEnabled;
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine()
{
    closeDevice();
}

// Opens the device on first need and tells whether it can be used. Each failure undoes the steps
// before it and sets _deviceFailed, so later sounds go straight to counting frames without another
// attempt.
bool AudioEngine::useDevice()
{
    if (!s_deviceEnabled || _deviceFailed) return false;
    if (_deviceOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        STAGE_LOG_ERROR("audio: no audio device (%s); sounds are only counted", SDL_GetError());
        _deviceFailed = true;
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(DEVICE_RATE_HZ, MIX_DEFAULT_FORMAT, DEVICE_CHANNELS, DEVICE_BUFFER_FRAMES) != 0) {
        STAGE_LOG_ERROR("audio: cannot open the audio device (%s); sounds are only counted", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _deviceFailed = true;
        return false;
    }
    // Sized by the number of channels the mixer really gave. An owner of 0 means that no effect
    // has used the channel yet.
    s_channelOwners.assign(static_cast<std::size_t>(Mix_AllocateChannels(INITIAL_MIX_CHANNELS)), 0);
    // Volumes set while the device was closed were just stored, so they are applied now.
    Mix_Volume(-1, mixerVolume(_effectsVolume));
    Mix_VolumeMusic(mixerVolume(_musicVolume));
    _deviceOpen = true;
    return true;
}

// Playback stops first, then chunks and music are freed, and the mixer closes last. The cached
// sounds stay with their details and a null chunk, so a later play can load them again. When no
// device is open this returns early and leaves sounds timed by frames running.
void AudioEngine::closeDevice()
{
    if (!_deviceOpen) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    _effects.clear();
    for (auto& [name, sound] : _sounds) {
        if (sound->chunk) Mix_FreeChunk(sound->chunk);
        sound->chunk = nullptr;
    }
    if (_music) {
        if (_music->handle) Mix_FreeMusic(_music->handle);
        _music.reset();
    }
    s_channelOwners.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _deviceOpen = false;
}

// Returns null for an empty path, a missing file or one that cannot be read; failures are not
// cached, so the next call tries again. The engine keeps ownership, and the pointer stays valid as
// more sounds are added, until unloadEffect() erases its entry.
AudioEngine::Sound* AudioEngine::soundFor(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = path.empty() ? std::string() : files->fullPathForFilename(path);
    if (fullPath.empty()) {
        STAGE_LOG_WARN("audio: cannot play \"%s\": the file is missing", path.c_str());
        return nullptr;
    }
    auto found = _sounds.find(fullPath);
    if (found != _sounds.end()) return found->second.get();

    std::vector<uint8_t> bytes = files->getDataFromFile(fullPath);
    auto sound = std::make_unique<Sound>();
    sound->fullPath = fullPath;
    std::string error;
    if (!SoundFileInfo::read(bytes.data(), bytes.size(), sound->info, error)) {
        STAGE_LOG_WARN("audio: cannot play \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    Sound* result = sound.get();
    _sounds.emplace(fullPath, std::move(sound));
    return result;
}

// Checks the file and caches its details; the music itself is loaded by playBackgroundMusic().
void AudioEngine::preloadBackgroundMusic(const std::string& path)
{
    soundFor(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    Sound* sound = soundFor(path);
    if (!sound) return;
    Mix_Music* handle = nullptr;
    if (useDevice()) {
        // The same file reuses its loaded handle. Another file is loaded before the old track is
        // halted, so a failed load leaves the old one playing.
        if (_music && _music->handle && _music->fullPath == sound->fullPath) {
            handle = _music->handle;
        } else {
            handle = Mix_LoadMUS(sound->fullPath.c_str());
            if (!handle) {
                STAGE_LOG_WARN("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
                return;
            }
        }
        Mix_HaltMusic();
        // Freed after the halt, and kept when the same handle is about to be played again.
        if (_music && _music->handle && _music->handle != handle) Mix_FreeMusic(_music->handle);
        // Mix_PlayMusic counts plays, so 1 is once; Mix_PlayChannel in playEffect() counts
        // repeats, so there once is 0.
        if (Mix_PlayMusic(handle, loop ? -1 : 1) != 0) {
            STAGE_LOG_WARN("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        }
        Mix_VolumeMusic(mixerVolume(_musicVolume));
    }
    _music = std::make_unique<Music>();
    _music->path = path;
    _music->fullPath = sound->fullPath;
    _music->handle = handle;
    _music->loop = loop;
    _music->active = true;
    _music->startFrame = currentFrame();
    _music->lengthFrames = lengthInFrames(sound->info);
    STAGE_LOG_INFO("audio: music %s %s", path.c_str(), loop ? "loop" : "once");
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    if (!_music) return;
    // The handle test matters because a track started without a device has none, even if the
    // device has been opened since.
    if (_deviceOpen && _music->handle) Mix_HaltMusic();
    _music->active = false;
    _music->paused = false;
    if (releaseData) {
        if (_deviceOpen && _music->handle) Mix_FreeMusic(_music->handle);
        _music.reset();
    }
}

void AudioEngine::pauseBackgroundMusic()
{
    if (!_music || !_music->active || _music->paused || musicEnded()) return;
    if (_deviceOpen && _music->handle) Mix_PauseMusic();
    _music->paused = true;
    _music->pausedAtFrame = currentFrame();
}

void AudioEngine::resumeBackgroundMusic()
{
    if (!_music || !_music->active || !_music->paused) return;
    if (_deviceOpen && _music->handle) Mix_ResumeMusic();
    _music->paused = false;
    // Started at frame 100, paused at 110 and resumed at 150, the start becomes 140 and the 10
    // frames already played still count.
    _music->startFrame += currentFrame() - _music->pausedAtFrame;
}

bool AudioEngine::musicEnded() const
{
    if (!_music || !_music->active) return true;
    // The mixer reports paused music as playing, so a pause does not look like an end.
    if (_deviceOpen && _music->handle) return Mix_PlayingMusic() == 0;
    if (_music->loop) return false;
    // While paused, time stands still at the frame of the pause.
    const uint64_t now = _music->paused ? _music->pausedAtFrame : currentFrame();
    return now - _music->startFrame >= _music->lengthFrames;
}

bool AudioEngine::isBackgroundMusicPlaying() const
{
    return _music && _music->active && !_music->paused && !musicEnded();
}

// Also names a paused track, unlike isBackgroundMusicPlaying(), which is false during a pause.
std::string AudioEngine::getPlayingMusicPath() const
{
    return (_music && _music->active && !musicEnded()) ? _music->path : std::string();
}

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    _musicVolume = clampVolume(volume);
    if (_deviceOpen) Mix_VolumeMusic(mixerVolume(_musicVolume));
}

// Returns the id for the other effect calls, or 0 when the sound could not be started. Each call
// is a separate effect, even for the same file.
unsigned AudioEngine::playEffect(const std::string& path, bool loop)
{
    Sound* sound = soundFor(path);
    if (!sound) return 0;
    Effect effect;
    if (useDevice()) {
        if (!sound->chunk) {
            sound->chunk = Mix_LoadWAV(sound->fullPath.c_str());
            if (!sound->chunk) {
                STAGE_LOG_WARN("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
                return 0;
            }
        }
        int channel = Mix_PlayChannel(-1, sound->chunk, loop ? -1 : 0);
        if (channel < 0) {
            // Every channel is busy: open more rather than drop the sound.
            const int count = Mix_AllocateChannels(-1);
            // Doubles the channels, for example from 32 to 64; the owners of those already in use
            // are kept.
            s_channelOwners.resize(static_cast<std::size_t>(Mix_AllocateChannels(count * 2)), 0);
            // New channels start at the mixer's full volume, so the effects volume has to be set
            // again.
            Mix_Volume(-1, mixerVolume(_effectsVolume));
            channel = Mix_PlayChannel(-1, sound->chunk, loop ? -1 : 0);
        }
        if (channel < 0) {
            STAGE_LOG_WARN("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
            return 0;
        }
        effect.channel = channel;
        effect.chunk = sound->chunk;
    }
    effect.id = _nextEffectId++;
    // Skips 0 when the counter wraps round, as 0 means failure to the caller.
    if (_nextEffectId == 0) _nextEffectId = 1;
    effect.path = path;
    effect.fullPath = sound->fullPath;
    effect.loop = loop;
    effect.startFrame = currentFrame();
    effect.lengthFrames = lengthInFrames(sound->info);
    // Taking over the channel also ends the older id that held it, because effectEnded() compares
    // the owner.
    if (effect.channel >= 0) s_channelOwners[static_cast<std::size_t>(effect.channel)] = effect.id;
    const unsigned id = effect.id;
    _effects.emplace(id, std::move(effect));
    STAGE_LOG_INFO("audio: effect %s id %u", path.c_str(), id);
    return id;
}

bool AudioEngine::effectEnded(const Effect& effect) const
{
    if (effect.channel >= 0) {
        const auto channel = static_cast<std::size_t>(effect.channel);
        // The channel must still belong to this id and play this chunk; otherwise a newer sound on
        // it would keep the old effect alive. A paused channel still counts as playing in the
        // mixer.
        return !_deviceOpen || channel >= s_channelOwners.size() || s_channelOwners[channel] != effect.id ||
               Mix_Playing(effect.channel) == 0 || Mix_GetChunk(effect.channel) != effect.chunk;
    }
    if (effect.loop) return false;
    const uint64_t now = effect.paused ? effect.pausedAtFrame : currentFrame();
    // A sound of 31 frames started at frame 100 has ended from frame 131 on.
    return now - effect.startFrame >= effect.lengthFrames;
}

// Effects that run out stay in _effects until something removes them, usually this. It is const
// because getPlayingEffects() calls it.
void AudioEngine::pruneEffects() const
{
    for (auto it = _effects.begin(); it != _effects.end();) {
        it = effectEnded(it->second) ? _effects.erase(it) : std::next(it);
    }
}

void AudioEngine::stopEffect(unsigned id)
{
    auto it = _effects.find(id);
    if (it == _effects.end()) return;
    // An ended effect's channel may already carry a newer sound, which a halt would cut off.
    if (!effectEnded(it->second) && it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
    _effects.erase(it);
}

void AudioEngine::pauseEffect(unsigned id)
{
    auto it = _effects.find(id);
    // An effect already paused is left alone, so its pause frame is not overwritten and the time
    // it has played stays right.
    if (it == _effects.end() || it->second.paused || effectEnded(it->second)) return;
    if (it->second.channel >= 0) Mix_Pause(it->second.channel);
    it->second.paused = true;
    it->second.pausedAtFrame = currentFrame();
}

void AudioEngine::resumeEffect(unsigned id)
{
    auto it = _effects.find(id);
    if (it == _effects.end() || !it->second.paused || effectEnded(it->second)) return;
    if (it->second.channel >= 0) Mix_Resume(it->second.channel);
    it->second.paused = false;
    it->second.startFrame += currentFrame() - it->second.pausedAtFrame;
}

void AudioEngine::stopAllEffects()
{
    // Pruning first leaves just the effects that still own their channels.
    pruneEffects();
    for (auto& [id, effect] : _effects) {
        if (effect.channel >= 0) Mix_HaltChannel(effect.channel);
    }
    _effects.clear();
}

void AudioEngine::pauseAllEffects()
{
    pruneEffects();
    // pauseEffect() changes entries but erases none, so the loop can go on over the same
    // container.
    for (auto& entry : _effects) pauseEffect(entry.first);
}

void AudioEngine::resumeAllEffects()
{
    pruneEffects();
    // Also resumes effects that were paused one at a time.
    for (auto& entry : _effects) resumeEffect(entry.first);
}

// True for a paused effect too, as long as it has not ended.
bool AudioEngine::isEffectPlaying(unsigned id) const
{
    auto it = _effects.find(id);
    return it != _effects.end() && !effectEnded(it->second);
}

std::vector<AudioEngine::PlayingEffect> AudioEngine::getPlayingEffects() const
{
    pruneEffects();
    std::vector<PlayingEffect> playing;
    playing.reserve(_effects.size());
    for (const auto& [id, effect] : _effects) playing.push_back({id, effect.path, effect.loop, effect.paused});
    return playing;
}

void AudioEngine::setEffectsVolume(float volume)
{
    _effectsVolume = clampVolume(volume);
    if (_deviceOpen) Mix_Volume(-1, mixerVolume(_effectsVolume));
}

void AudioEngine::preloadEffect(const std::string& path)
{
    Sound* sound = soundFor(path);
    // Without a device, just the file's details are cached, which is what timing by frames needs.
    if (!sound || sound->chunk || !useDevice()) return;
    sound->chunk = Mix_LoadWAV(sound->fullPath.c_str());
    if (!sound->chunk) STAGE_LOG_WARN("audio: cannot load \"%s\": %s", path.c_str(), Mix_GetError());
}

void AudioEngine::unloadEffect(const std::string& path)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    auto found = _sounds.find(fullPath);
    if (found == _sounds.end()) return;
    // Every effect of this file has to go before its chunk is freed, since the entries hold a
    // pointer to it.
    for (auto it = _effects.begin(); it != _effects.end();) {
        if (it->second.fullPath != fullPath) {
            ++it;
            continue;
        }
        if (it->second.channel >= 0 && !effectEnded(it->second)) Mix_HaltChannel(it->second.channel);
        it = _effects.erase(it);
    }
    if (found->second->chunk) Mix_FreeChunk(found->second->chunk);
    _sounds.erase(found);
}

} // namespace stage
