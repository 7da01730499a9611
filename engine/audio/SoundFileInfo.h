#pragma once
// What the audio engine needs to know of a sound file without decoding it:
// that it is an Ogg Vorbis or WAV file in one piece, and how long it plays.
// Used to keep the books when no audio device is open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

struct SoundFileInfo {
    enum class Format { OGG_VORBIS, WAV };

    Format format = Format::WAV;
    int sampleRate = 0;
    int channels = 0;
    // Sample frames (one sample per channel each).
    uint64_t frames = 0;

    double getDurationSeconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }

    // Reads the headers of a whole file. False, with a reason, when the bytes
    // are not a complete Ogg Vorbis or WAV file.
    static bool read(const uint8_t* data, std::size_t size, SoundFileInfo& info, std::string& error);
};

} // namespace stage
