/*
 * Reads numbers from JSON objects, giving the caller's default when a value is missing, not a
 * number or out of range. Only out-of-range values count as faults. reset() starts a file's tally,
 * the getters add to it through count(), and report() logs one warning for the whole file.
 */
#include "game/JsonNumberCheck.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

void JsonNumberCheck::reset(const std::string& file)
{
    _file = file;
    _faults = 0;
    _first.clear();
}

int JsonNumberCheck::getInt(const rapidjson::Value& object, const char* key, int low, int high, int defaultValue)
{
    if (!object.IsObject()) return defaultValue;
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return defaultValue;
    const rapidjson::Value& number = member->value;
    // Whole numbers are compared as 64-bit, so 3000000000 is refused by an int range instead of
    // wrapping.
    if (number.IsInt64()) {
        const int64_t value = number.GetInt64();
        if (value >= low && value <= high) return static_cast<int>(value);
        count(key, static_cast<double>(value), low, high);
        return defaultValue;
    }
    // A fraction is truncated, as the game always read them.
    const double value = std::trunc(number.GetDouble());
    // Truncation comes before the range test: with 0 to 10, 10.9 passes as 10 while 11.2 is
    // refused and reported unrounded.
    if (value >= low && value <= high) return static_cast<int>(value);
    count(key, number.GetDouble(), low, high);
    return defaultValue;
}

float JsonNumberCheck::getFloat(const rapidjson::Value& object, const char* key, double low, double high,
                                float defaultValue)
{
    if (!object.IsObject()) return defaultValue;
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return defaultValue;
    const double value = member->value.GetDouble();
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(value >= low && value <= high)) {
        count(key, value, low, high);
        return defaultValue;
    }
    return static_cast<float>(value);
}

void JsonNumberCheck::count(const char* key, double value, double low, double high)
{
    // Later faults only raise the total; the text keeps the first.
    if (_faults++ > 0) return;
    char text[160];
    std::snprintf(text, sizeof text, "\"%s\" is %.17g, outside %g to %g", key, value, low, high);
    _first = text;
}

void JsonNumberCheck::report() const
{
    if (_faults == 0) return;
    STAGE_LOG_WARN("%s: %zu number%s out of range, the defaults used (first: %s)", _file.c_str(), _faults,
                   _faults == 1 ? "" : "s", _first.c_str());
}
