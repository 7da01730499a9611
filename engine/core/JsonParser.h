#pragma once
// Parses JSON text into a RapidJSON document without recursion, so that a
// hostile document cannot exhaust the stack, and refuses documents nested
// deeper than any file the game reads.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace stage {

class JsonParser {
public:
    // Arrays and objects inside one another; the deepest file the game ships
    // (a skeleton) nests seven.
    static constexpr int MAX_DEPTH = 64;

    // True when `text` holds one well-formed JSON value nested at most
    // `maxDepth` deep; `document` then holds it. Otherwise `document` is null
    // and `error` says why and at which byte.
    static bool parse(const char* text, std::size_t length, rapidjson::Document& document, std::string& error,
                      int maxDepth = MAX_DEPTH);
    static bool parse(const std::string& text, rapidjson::Document& document, std::string& error,
                      int maxDepth = MAX_DEPTH)
    {
        return parse(text.data(), text.size(), document, error, maxDepth);
    }
};

} // namespace stage
