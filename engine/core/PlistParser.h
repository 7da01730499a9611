#pragma once
// Reads and writes XML property lists (sprite sheets, particle files, the
// preference store) as Values: dict, array, string, integer, real, true,
// false, data (base64, delivered as a string of the decoded bytes) and date
// (kept as its text).
#include <string>

#include "engine/core/Value.h"

namespace stage {

class PlistParser {
public:
    // Parses `text`; a document that is not a well-formed property list with
    // a dict at its top gives an empty map and one log line naming `sourceName`.
    static ValueMap parseValueMap(const std::string& text, const std::string& sourceName);
    // The same, telling a malformed document (false) from an empty dict.
    static bool readValueMap(const std::string& text, const std::string& sourceName, ValueMap& out);
    // The same for a list whose top element is an array.
    static ValueVector parseValueVector(const std::string& text, const std::string& sourceName);

    // Serialises a map or a vector as an XML property list. Keys are written in
    // sorted order so the same data always gives the same file. Null values
    // are written as empty strings.
    static std::string writeValueMap(const ValueMap& map);
    static std::string writeValueVector(const ValueVector& vector);

    // Base64 as used by <data> elements; decoding skips whitespace and fails
    // (returns false) on any other character outside the alphabet.
    static bool decodeBase64(const std::string& text, std::string& out);
    static std::string encodeBase64(const std::string& bytes);
};

} // namespace stage
