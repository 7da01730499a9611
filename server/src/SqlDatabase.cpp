/*
 * Reads result columns leniently and picks the back end for a database URL. Columns past the end
 * read like NULL, as empty text or 0, so callers need no check but cannot tell these cases apart.
 */
#include "SqlDatabase.h"

#include <charconv>

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

namespace pocko::server {

std::string SqlRow::text(size_t index) const {
    if (index >= _columns.size()) return {};
    const Column& column = _columns[index];
    if (const auto* value = std::get_if<std::string>(&column)) return *value;
    if (const auto* value = std::get_if<int64_t>(&column)) return std::to_string(*value);
    return {};
}

int64_t SqlRow::integer(size_t index) const {
    if (index >= _columns.size()) return 0;
    const Column& column = _columns[index];
    if (const auto* value = std::get_if<int64_t>(&column)) return *value;
    if (const auto* value = std::get_if<std::string>(&column)) {
        int64_t number = 0;
        // The whole text must parse: "42" gives 42, while "42 " and "4.2" give 0.
        const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
        if (error == std::errc() && end == value->data() + value->size()) return number;
    }
    return 0;
}

std::unique_ptr<SqlDatabase> SqlDatabase::open(const std::string& url, std::string& error) {
    if (url.rfind("sqlite:", 0) == 0) {
        const std::string file = url.substr(7);
        if (file.empty()) {
            error = "sqlite: needs a file name (sqlite:FILE)";
            return nullptr;
        }
        return std::make_unique<SqliteDatabase>(file);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        // Only stores the URL; an unreachable server shows up as an SqlError from connect(), not
        // as null here.
        return std::make_unique<PostgresDatabase>(url);
    }
    error = "the database must be sqlite:FILE or postgresql://...";
    return nullptr;
}

} // namespace pocko::server
