#pragma once
// An immutable reference-counted string, for text handed between objects that
// share ownership (query text, record fields, message content).
#include <cstddef>
#include <string>

#include "engine/core/Ref.h"

namespace stage {

class RefString : public Ref {
public:
    static RefString* create(const std::string& text);
    // Null when the format cannot be expanded.
    static RefString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* getCString() const { return _text.c_str(); }
    const std::string& getString() const { return _text; }
    size_t length() const { return _text.size(); }
    bool empty() const { return _text.empty(); }
    // strcmp-style ordering against `text` (null counts as "").
    int compare(const char* text) const;
    // True for another RefString holding the same text.
    bool isEqual(const Ref* other) const;

    // The same readings as Value: "12" → 12, "1.5" → 1.5, "true"/"1" → true.
    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

private:
    RefString() = default;
    std::string _text;
};

} // namespace stage
