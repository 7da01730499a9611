/*
 * Recognises Ogg Vorbis and RIFF WAVE data held in memory and works out channel count, sample rate
 * and length in frames without decoding audio. SoundFileInfo::read clears the result, picks a
 * format by its leading bytes and passes the buffer on. The Ogg path takes its parameters from the
 * first page, then searches backwards for the page that closes the stream; both go through the
 * same checksum test. The WAV path walks the chunks and needs the format chunk before the data
 * chunk. Failure gives false and a reason.
 */
#include "engine/audio/SoundFileInfo.h"

#include <array>
#include <cstring>

namespace stage {

namespace {

uint32_t readLe32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would
    // not fit a signed int. Bytes 44 AC 00 00 (hex) give 44100.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t readLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint64_t readLe64(const uint8_t* p)
{
    return uint64_t(readLe32(p)) | uint64_t(readLe32(p + 4)) << 32;
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, unreflected,
// initial value 0, over the page with its checksum field zeroed.
const std::array<uint32_t, 256>& oggCrcTable()
{
    // Built once, on the first call, and shared by every later checksum.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// Fixed part of a page header. Its last byte, at offset 26, says how many one-byte segment lengths
// follow.
constexpr std::size_t OGG_HEADER_SIZE = 27;

// The length of the complete page at `offset`, or 0 when no intact page starts there.
std::size_t oggPageLength(const uint8_t* data, std::size_t size, std::size_t offset)
{
    // The offset must not exceed size, because the subtraction is unsigned.
    if (size - offset < OGG_HEADER_SIZE || std::memcmp(data + offset, "OggS", 4) != 0 || data[offset + 4] != 0) {
        return 0;
    }
    const std::size_t segments = data[offset + 26];
    if (size - offset < OGG_HEADER_SIZE + segments) return 0;
    std::size_t length = OGG_HEADER_SIZE + segments;
    // The body is as long as the segment lengths add up to: two segments of 255 and 10 bytes make
    // a page of 27 + 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i) length += data[offset + OGG_HEADER_SIZE + i];
    if (size - offset < length) return 0;

    const auto& table = oggCrcTable();
    uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The stored checksum occupies bytes 22 to 25, which count as zero here.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : data[offset + i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc == readLe32(data + offset + 22) ? length : 0;
}

bool readOgg(const uint8_t* data, std::size_t size, SoundFileInfo& info, std::string& error)
{
    const std::size_t first = oggPageLength(data, size, 0);
    if (first == 0) {
        error = "the first Ogg page is damaged";
        return false;
    }
    const std::size_t body = OGG_HEADER_SIZE + data[26];
    // The identification packet: type 1, "vorbis", version, channels, rate.
    if (first - body < 16 || data[body] != 1 || std::memcmp(data + body + 1, "vorbis", 6) != 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    info.format = SoundFileInfo::Format::OGG_VORBIS;
    // Type, name and version take 1 + 6 + 4 bytes, so the channel count is at 11 and the rate at
    // 12 to 15, just within the 16 bytes required above.
    info.channels = data[body + 11];
    info.sampleRate = static_cast<int>(readLe32(data + body + 12));
    if (info.channels == 0 || info.sampleRate <= 0) {
        error = "the Vorbis header has no channels or rate";
        return false;
    }
    const uint32_t serial = readLe32(data + 14);

    // The stream must end on an intact last page of the same stream; its
    // granule position is the count of sample frames.
    for (std::size_t offset = size - OGG_HEADER_SIZE + 1; offset-- > 0;) {
        if (data[offset] != 'O' || std::memcmp(data + offset, "OggS", 4) != 0) continue;
        const std::size_t length = oggPageLength(data, size, offset);
        // The letters "OggS" can also turn up inside packet data; the checksum weeds those out,
        // and the serial number skips pages of other streams.
        if (length == 0 || readLe32(data + offset + 14) != serial) continue;
        // The last matching page decides: it must reach the exact end of the buffer and carry the
        // end-of-stream flag, 0x04.
        if (offset + length != size || (data[offset + 5] & 0x04) == 0) break;
        info.frames = readLe64(data + offset + 6);
        return true;
    }
    error = "the Ogg stream is truncated";
    return false;
}

bool readWav(const uint8_t* data, std::size_t size, SoundFileInfo& info, std::string& error)
{
    info.format = SoundFileInfo::Format::WAV;
    std::size_t offset = 12;
    uint16_t blockAlign = 0;
    bool haveFormat = false;
    while (size - offset >= 8) {
        const uint32_t chunkSize = readLe32(data + offset + 4);
        const uint8_t* chunk = data + offset + 8;
        const std::size_t available = size - offset - 8;
        if (std::memcmp(data + offset, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) break;
            info.channels = readLe16(chunk + 2);
            info.sampleRate = static_cast<int>(readLe32(chunk + 4));
            blockAlign = readLe16(chunk + 12);
            haveFormat = info.channels > 0 && info.sampleRate > 0 && blockAlign > 0;
        } else if (std::memcmp(data + offset, "data", 4) == 0) {
            if (!haveFormat) break;
            if (chunkSize > available) {
                error = "the WAV data is truncated";
                return false;
            }
            // blockAlign is the byte size of one frame across the channels: 176400 bytes at 4 per
            // frame are 44100 frames. It cannot be zero here, as haveFormat requires.
            info.frames = chunkSize / blockAlign;
            return true;
        }
        if (chunkSize > available) break;
        // Chunks are padded to an even size.
        offset += 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
    }
    error = haveFormat ? "the WAV file has no complete data chunk" : "the WAV file has no valid format chunk";
    return false;
}

} // namespace

bool SoundFileInfo::read(const uint8_t* data, std::size_t size, SoundFileInfo& info, std::string& error)
{
    // Drops values from an earlier read. After a failure some fields may already be filled in, so
    // only the return value tells whether they count.
    info = SoundFileInfo();
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return readOgg(data, size, info, error);
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        return readWav(data, size, info, error);
    }
    error = size == 0 ? "the file is empty" : "not an Ogg Vorbis or WAV file";
    return false;
}

} // namespace stage
