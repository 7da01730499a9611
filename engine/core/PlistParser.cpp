/*
 * Turns XML property lists into Value trees and back, with pugixml handling the XML itself. On the
 * way in, parseTop loads the text, checks the top element and hands it to a Reader, whose read and
 * readDict call each other down the tree; the first failure logs a line and returns false through
 * every level. On the way out, startDocument lays down the header and root, writeValue and
 * writeMap recurse over the Values, and serialise renders the text.
 */
#include "engine/core/PlistParser.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string_view>

#include <pugixml.hpp>

#include "engine/core/Log.h"

namespace stage {

namespace {

// Counted from the top element, which is read at depth 0, so an element at depth 256 is accepted
// and one at 257 fails. Reader recurses for each level, and this bounds the stack it can use.
constexpr int kMaxNestingDepth = 256;

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns a view into the caller's text, which must outlive it; null counts as empty. The number
// readers need the trim because std::from_chars does not skip leading blanks, and trailing ones
// would fail their check that the whole text was consumed.
std::string_view trimmedView(const char* text)
{
    std::string_view view(text ? text : "");
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!view.empty() && isSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && isSpace(view.back())) view.remove_suffix(1);
    return view;
}

// Keeps the source name by reference, so that string must outlive the Reader; parseTop creates one
// for each document.
class Reader {
public:
    explicit Reader(const std::string& sourceName) : _sourceName(sourceName) {}

    // Containers are built in a local and moved into out at the end, so a failure deep inside
    // leaves out untouched.
    bool read(const pugi::xml_node& node, Value& out, int depth)
    {
        if (depth > kMaxNestingDepth) return fail("nesting deeper than %d levels", kMaxNestingDepth);
        std::string_view name = node.name();
        if (name == "dict") {
            ValueMap map;
            if (!readDict(node, map, depth)) return false;
            out = Value(std::move(map));
        } else if (name == "array") {
            ValueVector vector;
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                Value item;
                if (!read(child, item, depth + 1)) return false;
                vector.push_back(std::move(item));
            }
            out = Value(std::move(vector));
        } else if (name == "string" || name == "date") {
            out = Value(std::string(node.child_value()));
        } else if (name == "integer") {
            return readInteger(node.child_value(), out);
        } else if (name == "real") {
            return readReal(node.child_value(), out);
        } else if (name == "true") {
            out = Value(true);
        } else if (name == "false") {
            out = Value(false);
        } else if (name == "data") {
            // Decoded into a local because a failed decode can leave the bytes read so far in its
            // output.
            std::string bytes;
            if (!PlistParser::decodeBase64(node.child_value(), bytes)) return fail("bad base64 in <data>");
            out = Value(std::move(bytes));
        } else {
            return fail("unknown element <%s>", node.name());
        }
        return true;
    }

    bool readDict(const pugi::xml_node& node, ValueMap& map, int depth)
    {
        std::string key;
        // Kept apart from the key's text so that an empty key still counts as one. Two keys in a
        // row, a value without a key and a key left over at the end all fail.
        bool haveKey = false;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string_view(child.name()) == "key") {
                if (haveKey) return fail("key \"%s\" has no value", key.c_str());
                key = child.child_value();
                haveKey = true;
                continue;
            }
            if (!haveKey) return fail("<%s> in a dict without a key", child.name());
            Value value;
            if (!read(child, value, depth + 1)) return false;
            // A key that appears twice keeps its last value.
            map[key] = std::move(value);
            haveKey = false;
        }
        if (haveKey) return fail("key \"%s\" has no value", key.c_str());
        return true;
    }

    // Returns false so that callers can log and leave in one statement. Text beyond 255 characters
    // is cut. The attribute counts the hidden this pointer as argument 1, which makes the format
    // argument 2.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        STAGE_LOG_WARN("property list %s is malformed: %s", _sourceName.c_str(), text);
        return false;
    }

private:
    // Tries long long, then double, and accepts a result only if it used up the whole text. 42
    // becomes an int; 3000000000 fits long long but not int and becomes a double; 12.5 stops the
    // first try at the point and succeeds in the second; 12abc fails both. Empty text gives 0.
    bool readInteger(const char* text, Value& out)
    {
        std::string_view view = trimmedView(text);
        if (view.empty()) {
            out = Value(0);
            return true;
        }
        const char* begin = view.data();
        const char* end = begin + view.size();
        // std::from_chars takes a leading minus but not a plus.
        if (*begin == '+') ++begin;
        long long v = 0;
        auto result = std::from_chars(begin, end, v);
        if (result.ec == std::errc() && result.ptr == end) {
            // Beyond the int range the number is kept as a double rather than wrapped.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                out = Value(static_cast<int>(v));
            else
                out = Value(static_cast<double>(v));
            return true;
        }
        double d = 0.0;
        auto real = std::from_chars(begin, end, d);
        if ((real.ec == std::errc() || real.ec == std::errc::result_out_of_range) && real.ptr == end) {
            out = Value(d);
            return true;
        }
        // The view has no terminator at its end, so the precision carries its length.
        return fail("bad <integer> \"%.*s\"", static_cast<int>(view.size()), view.data());
    }

    // Follows the whole-text rule of readInteger but always stores a double, so 3 becomes 3.0.
    // Empty text gives 0.0.
    bool readReal(const char* text, Value& out)
    {
        std::string_view view = trimmedView(text);
        if (view.empty()) {
            out = Value(0.0);
            return true;
        }
        const char* begin = view.data();
        const char* end = begin + view.size();
        if (*begin == '+') ++begin;
        double d = 0.0;
        auto result = std::from_chars(begin, end, d);
        if (result.ec == std::errc() && result.ptr == end) {
            out = Value(d);
            return true;
        }
        return fail("bad <real> \"%.*s\"", static_cast<int>(view.size()), view.data());
    }

    const std::string& _sourceName;
};

// Finds the top value element: the first element child of <plist>, or a bare
// <dict>/<array> document.
pugi::xml_node topElement(const pugi::xml_document& document)
{
    pugi::xml_node root = document.document_element();
    // A root with any other name is passed on as it is; parseTop then compares it with the wanted
    // name.
    if (std::string_view(root.name()) != "plist") return root;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return pugi::xml_node();
}

// The wanted name also settles the type of out: after true, dict means a map and array means a
// vector, so callers can take the container without checking. The Reader copies strings out of the
// document, which is destroyed on return.
bool parseTop(const std::string& text, const std::string& sourceName, const char* wanted, Value& out)
{
    pugi::xml_document document;
    // A string of spaces is a value too, so whitespace-only text is kept.
    pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        STAGE_LOG_WARN("property list %s is malformed: %s at offset %lld", sourceName.c_str(),
                       result.description(), static_cast<long long>(result.offset));
        return false;
    }
    pugi::xml_node top = topElement(document);
    if (!top || std::string_view(top.name()) != wanted) {
        STAGE_LOG_WARN("property list %s is malformed: the top element is not <%s>", sourceName.c_str(), wanted);
        return false;
    }
    Reader reader(sourceName);
    return reader.read(top, out, 0);
}

// Declared early because writeMap and writeValue call each other.
void writeValue(pugi::xml_node parent, const Value& value);

void writeText(pugi::xml_node parent, const char* element, const std::string& text)
{
    parent.append_child(element).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void writeMap(pugi::xml_node parent, const ValueMap& map)
{
    pugi::xml_node dict = parent.append_child("dict");
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    // Sorting pointers avoids copying whole subtrees; they stay valid because the map does not
    // change here.
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* entry : entries) {
        writeText(dict, "key", entry->first);
        writeValue(dict, entry->second);
    }
}

// Some types change on a round trip: a FLOAT is written as a real and comes back as a double, and
// a NONE comes back as a string.
void writeValue(pugi::xml_node parent, const Value& value)
{
    switch (value.getType()) {
    case Value::Type::BOOLEAN:
        parent.append_child(value.asBool() ? "true" : "false");
        break;
    case Value::Type::INTEGER:
        writeText(parent, "integer", value.asString());
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        writeText(parent, "real", value.asString());
        break;
    case Value::Type::VECTOR: {
        pugi::xml_node array = parent.append_child("array");
        for (const Value& item : value.asValueVector()) writeValue(array, item);
        break;
    }
    case Value::Type::MAP:
        writeMap(parent, value.asValueMap());
        break;
    case Value::Type::STRING:
    case Value::Type::NONE:
        writeText(parent, "string", value.asString());
        break;
    }
}

std::string serialise(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The returned node is a handle into the document, so the document must outlive it.
pugi::xml_node startDocument(pugi::xml_document& document)
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    document.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    return plist;
}

} // namespace

ValueMap PlistParser::parseValueMap(const std::string& text, const std::string& sourceName)
{
    ValueMap map;
    readValueMap(text, sourceName, map);
    return map;
}

bool PlistParser::readValueMap(const std::string& text, const std::string& sourceName, ValueMap& out)
{
    // Cleared before parsing, so a failed read never leaves earlier entries behind.
    out.clear();
    Value value;
    if (!parseTop(text, sourceName, "dict", value)) return false;
    out = std::move(value.asValueMap());
    return true;
}

ValueVector PlistParser::parseValueVector(const std::string& text, const std::string& sourceName)
{
    Value value;
    if (!parseTop(text, sourceName, "array", value)) return ValueVector();
    return std::move(value.asValueVector());
}

std::string PlistParser::writeValueMap(const ValueMap& map)
{
    pugi::xml_document document;
    writeMap(startDocument(document), map);
    return serialise(document);
}

std::string PlistParser::writeValueVector(const ValueVector& vector)
{
    pugi::xml_document document;
    writeValue(startDocument(document), Value(vector));
    return serialise(document);
}

// Collects six bits per character and emits a byte once eight are waiting. For "SGk=", S (18) and
// G (6) give 12 bits, of which the top 8 are 72, 'H'; k (36) joins the 4 left over to give 105,
// 'i', and the last 2 bits are dropped. After an equals sign only whitespace and more equals signs
// are accepted.
bool PlistParser::decodeBase64(const std::string& text, std::string& out)
{
    out.clear();
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        // The length of 64 leaves out the array's terminator, so a zero byte in the text is not
        // taken for a digit.
        const char* found = std::char_traits<char>::find(kBase64Alphabet, 64, c);
        if (!found || padding) return false;
        // Older bits fall off the top of the unsigned value, which does no harm: at most 13 low
        // bits are still needed.
        buffer = (buffer << 6) | static_cast<unsigned>(found - kBase64Alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return true;
}

std::string PlistParser::encodeBase64(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap around on inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the unsigned casts, bytes from 0x80 up could sign-extend and overwrite their
        // neighbours' bits.
        unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kBase64Alphabet[(n >> 18) & 63]);
        out.push_back(kBase64Alphabet[(n >> 12) & 63]);
        out.push_back(kBase64Alphabet[(n >> 6) & 63]);
        out.push_back(kBase64Alphabet[n & 63]);
    }
    // One or two bytes may remain, padded to four characters: "A" gives "QQ==" and "Hi" gives
    // "SGk=".
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kBase64Alphabet[(n >> 18) & 63]);
        out.push_back(kBase64Alphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

} // namespace stage
