/*
 * Hands a query's values to a prepared statement and builds statement text from a printf pattern.
 */
#include "data/SqlQuery.h"

#include <cstdarg>
#include <cstdio>

#include <SQLiteCpp/Statement.h>

void SqlQuery::bindTo(SQLite::Statement& statement) const
{
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const Value& value : _values) {
        if (const auto* number = std::get_if<int64_t>(&value)) {
            statement.bind(index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            statement.bind(index, *real);
        } else {
            // SQLITE_TRANSIENT: SQLite keeps its own copy of the text.
            statement.bind(index, std::get<std::string>(value));
        }
        ++index;
    }
}

std::string SqlQuery::format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It uses up its argument list, so it gets the copy and args stays
    // fresh for the writing pass.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // One extra char holds the terminator and is cut off afterwards: 31 characters take a
        // buffer of 32.
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}
