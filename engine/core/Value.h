#pragma once
// Tagged value of tile properties, object groups and property lists.
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value();
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }
    bool isMap() const { return _type == Type::MAP; }
    bool isVector() const { return _type == Type::VECTOR; }

    // Conversions never fail: text "12" gives 12, "true"/"1" give true and
    // "false"/"0"/"" give false; a map, a vector or null gives 0, false or "".
    std::string asString() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;

    // A value that is not of the asked kind gives an empty container. The
    // non-const forms never change the value's kind: for a non-container they
    // hand out a per-thread scratch container, emptied on every such call, so
    // writes into it are discarded. Build a container and assign it instead.
    const ValueVector& asValueVector() const;
    ValueVector& asValueVector();
    const ValueMap& asValueMap() const;
    ValueMap& asValueMap();

    static const Value Null;

private:
    void reset(Type type);
    Type _type = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
        std::string* s;
        ValueVector* vec;
        ValueMap* map;
    } _u{};
};

// Reads `key` from `map`; a missing key gives Value::Null.
const Value& valueForKey(const ValueMap& map, const std::string& key);

} // namespace stage
