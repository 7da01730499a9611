#pragma once
// Decoders for a tile layer's data text: CSV, and base64 with zlib, gzip or no
// compression. Each fills exactly `count` stored ids (little-endian words in
// the binary forms) or fails with a reason; they are tuned for level-sized
// layers, where most cells are empty.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class TMXLayerData {
public:
    // A grid's storage, left uninitialised until a decoder fills it. One
    // spare id past `count` lets the base64 decoder write whole words.
    static std::unique_ptr<uint32_t[]> allocate(std::size_t count);
    // False when `length` bytes of text in this encoding and compression
    // cannot hold `count` cells however they are written, so that a layer
    // declaring more cells than its file holds is refused before its grid is
    // allocated. Plain XML data and unknown encodings are left to the decoders.
    static bool canHold(std::size_t length, const std::string& encoding, const std::string& compression,
                        std::size_t count);

    static bool decodeCsv(const char* text, std::size_t length, uint32_t* out, std::size_t count, std::string& error);
    // `compression` is "", "zlib" or "gzip"; `out` comes from allocate(count).
    static bool decodeBase64Tiles(const char* text, std::size_t length, const std::string& compression, uint32_t* out,
                                  std::size_t count, std::string& error);
    // Plain base64 to bytes; whitespace is skipped and padding may be left out.
    static bool decodeBase64(const char* text, std::size_t length, std::vector<uint8_t>& out, std::string& error);

private:
    // Decodes into `out` (room for `capacity` bytes, of which the last four
    // are slack); `produced` is the decoded size. False when the text is not
    // base64 or decodes to more than capacity - 4 bytes.
    static bool decodeBase64Into(const char* text, std::size_t length, uint8_t* out, std::size_t capacity,
                                 std::size_t& produced, std::string& error);
};

} // namespace stage
