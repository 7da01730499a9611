/*
 * Implements a tagged union: _type tells which member of _u is live, and strings, vectors and maps
 * sit on the heap, owned by one value alone. Assignment frees the old payload through reset,
 * copies are deep, and moves take the pointer and leave the source as NONE. The readers convert
 * between types without reporting failure: text passes through trimmed and parseNumber, and a type
 * or text that cannot be read gives zero, false, empty text or an empty container.
 */
#include "engine/core/Value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace stage {

const Value Value::Null;

namespace {

// A fixed list keeps trimming independent of the locale, and negative char values need no special
// care as they would with std::isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the given text, so it is valid only while that string lives unchanged.
// For " 12 " begin stops at 1 and end at 3, giving "12"; blank text gives an empty view.
std::string_view trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string_view(text).substr(begin, end - begin);
}

// Only the first argument is lowered, and only for ASCII letters, so the second must be passed in
// lower case.
bool equalsIgnoringCase(std::string_view a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Reads the leading number of a property text ("12", "1.5", "-3e2", "7px").
// Map editors write numbers in the C locale whatever the machine's locale, so
// from_chars is used rather than strtod. Words "true"/"false" count as 1/0.
bool parseNumber(const std::string& text, double& out)
{
    std::string_view view = trimmed(text);
    if (view.empty()) return false;
    if (equalsIgnoringCase(view, "true")) { out = 1.0; return true; }
    if (equalsIgnoringCase(view, "false")) { out = 0.0; return true; }
    const char* begin = view.data();
    const char* end = begin + view.size();
    // from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (*begin == '+') ++begin;
    // Parsing stops at the first character that does not fit, so "7px" gives 7. The words "inf"
    // and "nan" are accepted too, which is why callers have to handle NaN.
    auto result = std::from_chars(begin, end, out, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflowing text keeps its sign and saturates.
        out = (*begin == '-') ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return true;
    }
    return result.ec == std::errc() && result.ptr != begin;
}

// Float to int truncates toward zero; values beyond the int range saturate and
// NaN gives 0, so a broken property never yields undefined behaviour.
int toIntSaturated(double v)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught first. The limits
    // are also tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Without a precision, to_chars writes the fewest digits that read back as the same value of type
// F. Keeping the type matters: 0.1f gives "0.1", but widened to double it would give
// "0.10000000149011612".
template <class F>
std::string shortestText(F v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Stands in when a caller asks for a mutable vector from a value of another type. Each call clears
// it, so what was written through an earlier reference on the same thread is lost.
ValueVector& scratchVector()
{
    thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

ValueMap& scratchMap()
{
    thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

// The const readers share this one; nobody can write to it through the reference, so it needs no
// clearing and no copy for each thread.
const ValueVector& emptyVector()
{
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyMap()
{
    static const ValueMap empty;
    return empty;
}

} // namespace

Value::Value() = default;
Value::Value(bool v) : _type(Type::BOOLEAN) { _u.b = v; }
Value::Value(int v) : _type(Type::INTEGER) { _u.i = v; }
Value::Value(float v) : _type(Type::FLOAT) { _u.f = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _u.d = v; }
// Null text becomes an empty string, still of type STRING and not NONE.
Value::Value(const char* v) : _type(Type::STRING) { _u.s = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : _type(Type::STRING) { _u.s = new std::string(v); }
Value::Value(const ValueVector& v) : _type(Type::VECTOR) { _u.vec = new ValueVector(v); }
Value::Value(ValueVector&& v) : _type(Type::VECTOR) { _u.vec = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : _type(Type::MAP) { _u.map = new ValueMap(v); }
Value::Value(ValueMap&& v) : _type(Type::MAP) { _u.map = new ValueMap(std::move(v)); }

// The assignment calls reset, which deletes according to _type, so this depends on the members'
// default state holding no payload.
Value::Value(const Value& other) { *this = other; }

Value::Value(Value&& other) noexcept : _type(other._type), _u(other._u)
{
    // With its type cleared, the source's destructor no longer deletes the pointer taken over
    // here.
    other._type = Type::NONE;
    other._u = {};
}

Value::~Value() { reset(Type::NONE); }

Value& Value::operator=(const Value& other)
{
    if (this == &other) return *this;
    switch (other._type) {
    case Type::STRING: {
        // Copy first: `other` may live inside this value's own container.
        auto* copy = new std::string(*other._u.s);
        reset(Type::STRING);
        _u.s = copy;
        break;
    }
    case Type::VECTOR: {
        // Allocating before the reset also means that a copy that throws leaves this value as it
        // was.
        auto* copy = new ValueVector(*other._u.vec);
        reset(Type::VECTOR);
        _u.vec = copy;
        break;
    }
    case Type::MAP: {
        auto* copy = new ValueMap(*other._u.map);
        reset(Type::MAP);
        _u.map = copy;
        break;
    }
    default: {
        // Plain payloads are saved first as well, because the reset may destroy the container that
        // holds `other`.
        auto u = other._u;
        reset(other._type);
        _u = u;
        break;
    }
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other) return *this;
    // The payload is taken and `other` emptied before the reset, which may destroy `other` when it
    // is an element of this value's own container. Otherwise its destructor would delete the
    // payload just taken.
    auto type = other._type;
    auto u = other._u;
    other._type = Type::NONE;
    other._u = {};
    reset(type);
    _u = u;
    return *this;
}

// Frees by the old type, then sets the new one with a zeroed payload. After a reset to STRING,
// VECTOR or MAP the caller must store a pointer at once, since the readers dereference it
// unchecked.
void Value::reset(Type type)
{
    switch (_type) {
    case Type::STRING: delete _u.s; break;
    case Type::VECTOR: delete _u.vec; break;
    case Type::MAP: delete _u.map; break;
    default: break;
    }
    _u = {};
    _type = type;
}

// Types must match before contents are compared, so integer 1 and double 1.0 are unequal. A NaN is
// unequal even to itself.
bool Value::operator==(const Value& other) const
{
    if (_type != other._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::BOOLEAN: return _u.b == other._u.b;
    case Type::INTEGER: return _u.i == other._u.i;
    case Type::FLOAT: return _u.f == other._u.f;
    case Type::DOUBLE: return _u.d == other._u.d;
    case Type::STRING: return *_u.s == *other._u.s;
    case Type::VECTOR: return *_u.vec == *other._u.vec;
    case Type::MAP: return *_u.map == *other._u.map;
    }
    return false;
}

std::string Value::asString() const
{
    switch (_type) {
    case Type::BOOLEAN: return _u.b ? "true" : "false";
    case Type::INTEGER: return std::to_string(_u.i);
    case Type::FLOAT: return shortestText(_u.f);
    case Type::DOUBLE: return shortestText(_u.d);
    case Type::STRING: return *_u.s;
    default: return "";
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BOOLEAN: return _u.b ? 1.0 : 0.0;
    case Type::INTEGER: return _u.i;
    case Type::FLOAT: return _u.f;
    case Type::DOUBLE: return _u.d;
    case Type::STRING: {
        double v = 0.0;
        return parseNumber(*_u.s, v) ? v : 0.0;
    }
    default: return 0.0;
    }
}

float Value::asFloat() const
{
    if (_type == Type::FLOAT) return _u.f;
    return static_cast<float>(asDouble());
}

int Value::asInt() const
{
    switch (_type) {
    case Type::BOOLEAN: return _u.b ? 1 : 0;
    case Type::INTEGER: return _u.i;
    case Type::FLOAT: return toIntSaturated(_u.f);
    case Type::DOUBLE: return toIntSaturated(_u.d);
    case Type::STRING: {
        // Whole numbers go through the integer parser so large ids keep every digit.
        std::string_view view = trimmed(*_u.s);
        const char* begin = view.data();
        const char* end = begin + view.size();
        if (begin != end && *begin == '+') ++begin;
        int v = 0;
        auto result = std::from_chars(begin, end, v);
        // Accepted only if the whole text was used. "12.7" stops at the point and "3000000000"
        // overflows a 32-bit int, so both go on to parseNumber and give 12 and 2147483647.
        if (result.ec == std::errc() && result.ptr == end) return v;
        double d = 0.0;
        return parseNumber(*_u.s, d) ? toIntSaturated(d) : 0;
    }
    default: return 0;
    }
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BOOLEAN: return _u.b;
    case Type::INTEGER: return _u.i != 0;
    // NaN is no number, so it does not count as set.
    case Type::FLOAT: return _u.f != 0.0f && !std::isnan(_u.f);
    case Type::DOUBLE: return _u.d != 0.0 && !std::isnan(_u.d);
    case Type::STRING: {
        std::string_view view = trimmed(*_u.s);
        // parseNumber does not know this word, so "yes" is true here while asInt gives 0 for it;
        // "true" arrives below as 1.
        if (equalsIgnoringCase(view, "yes")) return true;
        double v = 0.0;
        // Numbers count by their value ("0.0" is false); other words are false.
        return parseNumber(*_u.s, v) && v != 0.0 && !std::isnan(v);
    }
    default: return false;
    }
}

const ValueVector& Value::asValueVector() const
{
    return _type == Type::VECTOR ? *_u.vec : emptyVector();
}

ValueVector& Value::asValueVector()
{
    // A value of another type is not turned into a vector: changes go to the scratch object and
    // leave this value untouched.
    return _type == Type::VECTOR ? *_u.vec : scratchVector();
}

const ValueMap& Value::asValueMap() const
{
    return _type == Type::MAP ? *_u.map : emptyMap();
}

ValueMap& Value::asValueMap()
{
    return _type == Type::MAP ? *_u.map : scratchMap();
}

// Returns a reference and copies nothing, so a found value is valid only while its entry stays in
// the map. A missing key gives the shared Null, whose readings are zero, false or empty.
const Value& valueForKey(const ValueMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

} // namespace stage
