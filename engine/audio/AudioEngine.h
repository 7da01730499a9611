#pragma once
// Background music and sound effects. Paths go through the search paths. A
// missing or broken file is logged and ignored.
//
// The audio device (SDL2_mixer) opens on first use. With the device disabled
// (headless runs) nothing is opened, yet every call keeps the same books:
// effect ids, what is playing, volumes. A looping sound plays until stopped;
// a one-shot sound ends after its length, counted in the director's frames
// (1/60 s each), and the log names what would have played. Game thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class AudioEngine {
public:
    struct PlayingEffect {
        unsigned id = 0;
        // The name given to playEffect.
        std::string path;
        bool loop = false;
        bool paused = false;
    };

    static AudioEngine* getInstance();
    // Stops everything, frees the sounds and closes the device.
    static void end();

    // Off: never open an audio device; on (the default): open it when first
    // needed. Takes effect for the next use; turning it off closes the device.
    static void setDeviceEnabled(bool enabled);
    static bool isDeviceEnabled();

    void preloadBackgroundMusic(const std::string& path);
    // Replaces the music that is playing. A file that cannot be played leaves
    // the current music as it was.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    // `releaseData` also frees the decoded music.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying() const;
    // The music that is playing or paused, as named to playBackgroundMusic; ""
    // when none.
    std::string getPlayingMusicPath() const;
    // 0 (silent) to 1 (full).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return _musicVolume; }

    // The id of the new sound, or 0 when the file cannot be played.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // True while the sound has neither ended nor been stopped (paused counts).
    bool isEffectPlaying(unsigned id) const;
    // Sounds that have neither ended nor been stopped, in start order.
    std::vector<PlayingEffect> getPlayingEffects() const;
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }
    void preloadEffect(const std::string& path);
    // Stops the sounds playing it and frees its data.
    void unloadEffect(const std::string& path);

    ~AudioEngine();

private:
    struct Sound;
    struct Effect;
    struct Music;

    AudioEngine();
    bool useDevice();
    void closeDevice();
    // The loaded sound for a name, loading it on first use; null (logged) when
    // the file is missing or broken.
    Sound* soundFor(const std::string& path);
    // Forgets effects that have ended.
    void pruneEffects() const;
    bool effectEnded(const Effect& effect) const;
    bool musicEnded() const;

    float _musicVolume = 1.f;
    float _effectsVolume = 1.f;
    bool _deviceOpen = false;
    bool _deviceFailed = false;
    unsigned _nextEffectId = 1;
    std::map<std::string, std::unique_ptr<Sound>> _sounds;
    mutable std::map<unsigned, Effect> _effects;
    std::unique_ptr<Music> _music;
};

} // namespace stage
