/*
 * Wraps text that is set once in create and only read afterwards. Formatting measures, writes and
 * then also ends in create, while the number readings build a temporary Value so that the parsing
 * rules stay in one place.
 */
#include "engine/core/RefString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Value.h"

namespace stage {

RefString* RefString::create(const std::string& text)
{
    auto* string = new RefString();
    string->_text = text;
    string->autorelease();
    return string;
}

RefString* RefString::createWithFormat(const char* format, ...)
{
    if (!format) return nullptr;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up the argument list, so it works on the copy and leaves args for the real
    // write. For "%d" with 42 it returns 2; the buffer gets 3 bytes to hold the terminator, and
    // the string takes 2.
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return nullptr;
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return create(std::string(buffer.data(), static_cast<size_t>(needed)));
}

int RefString::compare(const char* text) const
{
    return std::strcmp(_text.c_str(), text ? text : "");
}

bool RefString::isEqual(const Ref* other) const
{
    // The cast gives null for a null pointer as well as for another type, so both compare as
    // unequal.
    auto* string = dynamic_cast<const RefString*>(other);
    return string && string->_text == _text;
}

int RefString::intValue() const { return Value(_text).asInt(); }
float RefString::floatValue() const { return Value(_text).asFloat(); }
double RefString::doubleValue() const { return Value(_text).asDouble(); }
bool RefString::boolValue() const { return Value(_text).asBool(); }

} // namespace stage
