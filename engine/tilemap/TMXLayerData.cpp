#include "engine/tilemap/TMXLayerData.h"

#include <zlib.h>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stage {

namespace {

constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

// "0,0,0,0," as a word in memory order.
constexpr uint64_t FOUR_EMPTY_CELLS = LITTLE_ENDIAN_HOST ? 0x2C302C302C302C30ull : 0x302C302C302C302Cull;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Base64 decoding tables. `code` maps a character to its six bits (64 for
// whitespace, 65 for anything else). d0..d3 give each of a group's four
// characters already shifted into place in a little-endian word, with bit 24
// set for a character outside the alphabet, so a whole group decodes with four
// loads and a test.
struct Base64Tables {
    static constexpr uint32_t BAD = 0x01FFFFFFu;
    uint8_t code[256];
    uint32_t d0[256];
    uint32_t d1[256];
    uint32_t d2[256];
    uint32_t d3[256];

    constexpr Base64Tables() : code(), d0(), d1(), d2(), d3()
    {
        for (int i = 0; i < 256; ++i) {
            code[i] = 65;
            d0[i] = d1[i] = d2[i] = d3[i] = BAD;
        }
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (uint32_t v = 0; v < 64; ++v) {
            const auto c = static_cast<unsigned char>(alphabet[v]);
            code[c] = static_cast<uint8_t>(v);
            d0[c] = v << 2;
            d1[c] = (v >> 4) | ((v & 0x0Fu) << 12);
            d2[c] = ((v >> 2) << 8) | ((v & 0x03u) << 22);
            d3[c] = v << 16;
        }
        for (char c : {' ', '\n', '\r', '\t'}) code[static_cast<unsigned char>(c)] = 64;
    }
};
constexpr Base64Tables BASE64;

// Digits at the start of a little-endian word of text: how many (8 when the
// word is all digits) and, for 1 to 7, their value.
inline int leadingDigits(uint64_t word, uint32_t& value)
{
    constexpr uint64_t HIGH_NIBBLES = 0xF0F0F0F0F0F0F0F0ull;
    constexpr uint64_t ZEROS = 0x3030303030303030ull;
    constexpr uint64_t SIXES = 0x0606060606060606ull;
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
    // A byte is a digit when its high nibble is 3 and its low nibble plus 6
    // does not carry into the high nibble. A carry out of a non-digit byte
    // only disturbs bytes after it, which are not looked at.
    const uint64_t nonDigit = ((word & HIGH_NIBBLES) ^ ZEROS) | (((word + SIXES) & HIGH_NIBBLES) ^ ZEROS);
    const uint64_t marks = (((nonDigit & LOW7) + LOW7) | nonDigit) & ~LOW7;
    const int length = marks ? std::countr_zero(marks) >> 3 : 8;
    if (length == 0 || length == 8) return length;
    // Move the digits to the top (zeros in front), then combine pairs, quads
    // and the two halves.
    uint64_t digits = (word - ZEROS) << (8 * (8 - length));
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
              (((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
             32;
    value = static_cast<uint32_t>(digits);
    return length;
}

// The value of a cell's 1 to 8 digits at the start of a little-endian word.
inline uint32_t digitsValue(uint64_t word, std::size_t length)
{
    constexpr uint64_t ZEROS = 0x3030303030303030ull;
    // Bytes past the digits may borrow while the zeros are taken off, but only
    // from the bytes after them, which the shift drops.
    uint64_t digits = (word - ZEROS) << (8 * (8 - length));
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
              (((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
             32;
    return static_cast<uint32_t>(digits);
}

#if defined(__SSE2__)
// Sixteen bytes of text at a time. Where tiles are scattered, a cell-by-cell
// scan branches on every cell's length and mispredicts about once a cell; here
// the commas of the block come out as one bit mask and each cell's value is
// computed from its own load, so nothing waits on the cell before it.
constexpr std::size_t BLOCK_BYTES = 16;
// Cells of two bytes at least ("0,") fill a block with eight.
constexpr std::size_t BLOCK_CELLS = BLOCK_BYTES / 2;
// Bytes read past a block: the last cell's word may start at its last byte.
constexpr std::size_t BLOCK_READ_BYTES = BLOCK_BYTES + 8;
constexpr int SPARSE_BLOCK_CELLS = 7;
// Cells of at most this many digits are decoded in a block.
constexpr std::size_t BLOCK_DIGITS = 8;

// Decodes the cells of the block at p that end with a comma inside it, up to
// the first byte that is neither digit nor comma, an empty cell or a longer
// number. Returns how many it wrote (p moves past them); 0 leaves the cell at
// p to the byte-wise path.
inline std::size_t decodeCsvBlock(const char*& p, uint32_t* out)
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i shifted = _mm_sub_epi8(block, _mm_set1_epi8('0'));
    const auto digits = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(9)), shifted)));
    uint32_t commas = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(','))));
    // Only what comes before the first stranger (a space, a line break) counts.
    const uint32_t strangers = ~(digits | commas) & 0xFFFFu;
    if (strangers) commas &= (1u << std::countr_zero(strangers)) - 1u;
    // A comma first or two in a row is an empty cell: the byte path names it.
    if (commas == 0 || (commas & ((commas << 1) | 1u))) return 0;
    // Seven or eight cells in sixteen bytes are nearly all empty: a lone tile
    // among "0," runs, which the word path passes faster.
    if (std::popcount(commas) >= SPARSE_BLOCK_CELLS) return 0;
    const char* start = p;
    std::size_t written = 0;
    while (commas) {
        const char* comma = p + std::countr_zero(commas);
        commas &= commas - 1u;
        const auto length = static_cast<std::size_t>(comma - start);
        if (length > BLOCK_DIGITS) break;
        uint64_t word;
        std::memcpy(&word, start, 8);
        out[written++] = digitsValue(word, length);
        start = comma + 1;
    }
    p = start;
    return written;
}
#endif

void fixByteOrder(uint32_t* tiles, std::size_t count)
{
    if constexpr (!LITTLE_ENDIAN_HOST) {
        for (std::size_t i = 0; i < count; ++i) tiles[i] = __builtin_bswap32(tiles[i]);
    }
}

} // namespace

std::unique_ptr<uint32_t[]> TMXLayerData::allocate(std::size_t count)
{
    return std::unique_ptr<uint32_t[]>(new uint32_t[count + 1]);
}

bool TMXLayerData::canHold(std::size_t length, const std::string& encoding, const std::string& compression,
                           std::size_t count)
{
    // Deflate never inflates a byte to more than this many.
    constexpr std::size_t DEFLATE_MAX_RATIO = 1032;
    // A stream's header, trailer and last block, on top of the ratio.
    constexpr std::size_t DEFLATE_SLACK_BYTES = 64;
    if (count == 0) return true;
    if (encoding == "csv") return length >= 2 * count - 1;
    if (encoding != "base64") return true;
    // Four characters carry three bytes; a cell is four bytes.
    const std::size_t bytes = length / 4 * 3 + length % 4 * 3 / 4;
    if (compression.empty()) return bytes >= 4 * count;
    if (compression == "zlib" || compression == "gzip") {
        return (bytes + DEFLATE_SLACK_BYTES) * DEFLATE_MAX_RATIO >= 4 * count;
    }
    return true;
}

bool TMXLayerData::decodeCsv(const char* text, std::size_t length, uint32_t* out, std::size_t count,
                             std::string& error)
{
    std::size_t filled = 0;
    const char* p = text;
    const char* end = text + length;
    while (true) {
#if defined(__SSE2__)
        if (LITTLE_ENDIAN_HOST && static_cast<std::size_t>(end - p) >= BLOCK_READ_BYTES && count - filled >= BLOCK_CELLS) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // Empty cells first (a run, or the zeros before a lone tile) are
            // left to the word path below.
            if ((word & 0xFF) != '0') {
                const std::size_t written = decodeCsvBlock(p, out + filled);
                filled += written;
                if (written > 0) continue;
            }
        }
#endif
        // The word-at-a-time path, while a whole word of text remains.
        if (LITTLE_ENDIAN_HOST && end - p >= 8 && count - filled >= 4) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if (word == FOUR_EMPTY_CELLS) {
                // Most of a level is empty: runs of "0," go four or eight
                // cells a step, with a fixed stride so that the next load
                // never waits for this one's result. Zeros stored past the
                // run's end are overwritten by the cells that follow.
                std::memset(out + filled, 0, 4 * sizeof(uint32_t));
                filled += 4;
                p += 8;
                while (end - p >= 16 && count - filled >= 8) {
                    uint64_t first;
                    uint64_t second;
                    std::memcpy(&first, p, 8);
                    std::memcpy(&second, p + 8, 8);
                    if ((first ^ FOUR_EMPTY_CELLS) | (second ^ FOUR_EMPTY_CELLS)) break;
                    std::memset(out + filled, 0, 8 * sizeof(uint32_t));
                    filled += 8;
                    p += 16;
                }
                continue;
            }
            // The "0," cells before the word's first other byte.
            const auto cells = static_cast<std::size_t>(std::countr_zero(word ^ FOUR_EMPTY_CELLS)) >> 4;
            if (cells > 0) {
                std::memset(out + filled, 0, 4 * sizeof(uint32_t));
                filled += cells;
                p += 2 * cells;
                continue;
            }
            uint32_t value = 0;
            const int digits = leadingDigits(word, value);
            if (digits > 0 && digits < 8) {
                out[filled++] = value;
                p += digits;
                // A whole word was there, so p is still inside the text.
                if (*p == ',') {
                    ++p;
                    continue;
                }
                while (p < end && isSpace(*p)) ++p;
                if (p == end) break;
                if (*p != ',') {
                    error = "layer data holds a value that is not a tile id";
                    return false;
                }
                ++p;
                continue;
            }
            // Whitespace, a stranger or a long number: the byte path below.
        }

        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9) {
            error = "layer data holds a value that is not a tile id";
            return false;
        }
        uint64_t wide = 0;
        int seen = 0;
        do {
            wide = wide * 10 + digit;
            ++seen;
            ++p;
        } while (p < end && (digit = static_cast<unsigned char>(*p) - '0') <= 9 && seen <= 10);
        if (wide > 0xFFFFFFFFull) {
            error = "layer data holds a tile id out of range";
            return false;
        }
        if (filled == count) {
            error = "layer data is longer than the layer";
            return false;
        }
        out[filled++] = static_cast<uint32_t>(wide);
        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        if (*p != ',') {
            error = "layer data holds a value that is not a tile id";
            return false;
        }
        ++p;
    }
    if (filled != count) {
        error = "layer data is shorter than the layer";
        return false;
    }
    return true;
}

bool TMXLayerData::decodeBase64Into(const char* text, std::size_t length, uint8_t* out, std::size_t capacity,
                                    std::size_t& produced, std::string& error)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const std::size_t limit = capacity - 4;
    uint8_t* o = out;
    uint32_t group = 0;
    int have = 0;
    std::size_t i = 0;
    while (i < length) {
        if (have == 0) {
            // Whole groups of four alphabet characters, the usual case.
            if constexpr (LITTLE_ENDIAN_HOST) {
                while (length - i >= 4 && static_cast<std::size_t>(o - out) + 3 <= limit) {
                    const uint32_t word = BASE64.d0[in[i]] | BASE64.d1[in[i + 1]] | BASE64.d2[in[i + 2]] |
                                          BASE64.d3[in[i + 3]];
                    if (word & 0x01000000u) break;
                    std::memcpy(o, &word, 4);
                    o += 3;
                    i += 4;
                }
            }
            if (i == length) break;
        }
        const uint8_t code = BASE64.code[in[i]];
        if (code < 64) {
            group = (group << 6) | code;
            if (++have == 4) {
                if (static_cast<std::size_t>(o - out) + 3 > limit) {
                    error = "layer data is longer than the layer";
                    return false;
                }
                o[0] = static_cast<uint8_t>(group >> 16);
                o[1] = static_cast<uint8_t>(group >> 8);
                o[2] = static_cast<uint8_t>(group);
                o += 3;
                group = 0;
                have = 0;
            }
        } else if (code != 64) {
            if (text[i] == '=') break;
            error = "layer data is not valid base64";
            return false;
        }
        ++i;
    }
    // Padding: "xx==" ends with one byte, "xxx=" with two; anything after the
    // padding but whitespace and '=' is corrupt.
    int padding = 0;
    for (; i < length; ++i) {
        if (text[i] == '=') {
            ++padding;
        } else if (!isSpace(text[i])) {
            error = "layer data is not valid base64";
            return false;
        }
    }
    if (have == 1 || padding > 2 || (padding > 0 && have + padding != 4)) {
        error = "layer data is not valid base64";
        return false;
    }
    if (have > 1 && static_cast<std::size_t>(o - out) + static_cast<std::size_t>(have - 1) > limit) {
        error = "layer data is longer than the layer";
        return false;
    }
    if (have == 2) {
        *o++ = static_cast<uint8_t>(group >> 4);
    } else if (have == 3) {
        *o++ = static_cast<uint8_t>(group >> 10);
        *o++ = static_cast<uint8_t>(group >> 2);
    }
    produced = static_cast<std::size_t>(o - out);
    return true;
}

bool TMXLayerData::decodeBase64(const char* text, std::size_t length, std::vector<uint8_t>& out, std::string& error)
{
    out.resize(length / 4 * 3 + 3 + 4);
    std::size_t produced = 0;
    if (!decodeBase64Into(text, length, out.data(), out.size(), produced, error)) return false;
    out.resize(produced);
    return true;
}

bool TMXLayerData::decodeBase64Tiles(const char* text, std::size_t length, const std::string& compression,
                                     uint32_t* out, std::size_t count, std::string& error)
{
    const std::size_t expected = count * 4;
    if (compression.empty()) {
        std::size_t produced = 0;
        if (!decodeBase64Into(text, length, reinterpret_cast<uint8_t*>(out), expected + 4, produced, error)) {
            return false;
        }
        if (produced < expected) {
            error = "layer data is shorter than the layer";
            return false;
        }
        fixByteOrder(out, count);
        return true;
    }
    if (compression != "zlib" && compression != "gzip") {
        error = "layer data uses the unsupported compression \"" + compression + "\"";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!decodeBase64(text, length, bytes, error)) return false;

    z_stream stream{};
    // 15 is the largest window; 16 more asks for the gzip wrapper instead.
    if (inflateInit2(&stream, compression == "gzip" ? 15 + 16 : 15) != Z_OK) {
        error = "cannot start the decompressor";
        return false;
    }
    stream.next_in = bytes.data();
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out);
    stream.avail_out = static_cast<uInt>(expected);
    int status = inflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END && stream.avail_out == 0 && (status == Z_OK || status == Z_BUF_ERROR)) {
        // The grid is full; the stream may still hold its trailer, or more data.
        Bytef spare = 0;
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        if (stream.avail_out == 0) {
            inflateEnd(&stream);
            error = "layer data is longer than the layer";
            return false;
        }
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        error = "layer data has bad " + compression + " compression";
        return false;
    }
    if (produced < expected) {
        error = "layer data is shorter than the layer";
        return false;
    }
    fixByteOrder(out, count);
    return true;
}

} // namespace stage
