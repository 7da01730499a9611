#pragma once
// Range-checked number reads for the game's data files. A number outside the
// range a key allows (a level of 2147483647, a coin drop in the millions)
// would overflow the arithmetic done with it or hang the loops it drives; it
// is replaced by the key's default and counted, and the file is reported in
// one line however many such numbers it holds.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

class JsonNumberCheck {
public:
    explicit JsonNumberCheck(std::string file = "") : _file(std::move(file)) {}

    // Starts over for another file.
    void reset(const std::string& file);

    // The member as a whole number (a fraction truncated) in [low, high];
    // `defaultValue` when it is missing or not a number (silently), or out of
    // range (counted).
    int getInt(const rapidjson::Value& object, const char* key, int low, int high, int defaultValue);
    // The member as a number in [low, high]; `defaultValue` when missing or
    // not a number (silently), or out of range (counted).
    float getFloat(const rapidjson::Value& object, const char* key, double low, double high, float defaultValue);

    std::size_t getFaultCount() const { return _faults; }
    // One log line naming the file, the first number refused and how many
    // there were; nothing when every number was in range.
    void report() const;

private:
    void count(const char* key, double value, double low, double high);

    std::string _file;
    std::size_t _faults = 0;
    std::string _first;
};
