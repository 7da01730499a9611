#pragma once
// One SQL statement with its values kept apart from the text: every value
// reaches SQLite as a bound parameter ('?' in the text, in order), so text
// from a player, a catalog or a server can never change the statement.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace SQLite {
class Statement;
}

class SqlQuery {
public:
    using Value = std::variant<int64_t, double, std::string>;

    SqlQuery() = default;
    explicit SqlQuery(std::string text) : _text(std::move(text)) {}

    // Appends the value of the next '?'.
    SqlQuery& bind(int value) { _values.emplace_back(static_cast<int64_t>(value)); return *this; }
    SqlQuery& bind(int64_t value) { _values.emplace_back(value); return *this; }
    SqlQuery& bind(bool flag) { _values.emplace_back(static_cast<int64_t>(flag ? 1 : 0)); return *this; }
    SqlQuery& bind(double value) { _values.emplace_back(value); return *this; }
    SqlQuery& bind(float value) { _values.emplace_back(static_cast<double>(value)); return *this; }
    SqlQuery& bind(const std::string& text) { _values.emplace_back(text); return *this; }
    SqlQuery& bind(const char* text) { _values.emplace_back(std::string(text ? text : "")); return *this; }

    const std::string& getText() const { return _text; }
    const char* getCString() const { return _text.c_str(); }
    const std::vector<Value>& getValues() const { return _values; }

    // Binds the values to a prepared statement, first '?' first.
    void bindTo(SQLite::Statement& statement) const;

    // printf-style text for the table and column names of a statement; values
    // never go through it.
    static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    std::string _text;
    std::vector<Value> _values;
};
