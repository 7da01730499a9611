/*
 * Runs the storage's SQL on PostgreSQL through libpqxx. Each connection rewrites '?' placeholders
 * to numbered ones, prepares a statement the first time its text is seen and reuses it afterwards.
 * Statements go through the open transaction when begin() has started one, and otherwise run on
 * their own. Library errors leave as SqlError, marked with whether a retry makes sense, and a
 * connection that can no longer be used reports itself through isBroken().
 */
#include "PostgresDatabase.h"

#include <pqxx/pqxx>
#include <unordered_map>

namespace pocko::server {

namespace {

// Every process that migrates the shared schema takes this advisory lock
// first, so that two servers starting together apply each migration once.
constexpr long long SCHEMA_LOCK_KEY = 0x706f636b6f; // "pocko"

bool retryableState(const std::string& state) {
    // Serialisation failure and deadlock: the transaction may be run again.
    return state == "40001" || state == "40P01";
}

class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url) {
        try {
            _connection = std::make_unique<pqxx::connection>(url);
        } catch (const std::exception& e) {
            // libpq's reason names the host and database, never a password.
            throw SqlError(std::string("cannot reach PostgreSQL: ") + e.what());
        }
        // Notices ("... already exists, skipping") are not worth a log line each.
        executeScript("SET client_min_messages TO warning");
    }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlParam& param : params) {
            if (const auto* number = std::get_if<int64_t>(&param)) {
                texts.push_back(std::to_string(*number));
            } else {
                texts.push_back(std::get<std::string>(param));
            }
        }
        return guarded([&] {
            const std::string& name = prepared(sql);
            pqxx::result result;
            // libpqxx allows one transaction object per connection at a time, so while _work
            // exists a separate nontransaction would be refused.
            if (_work) {
                result = _work->exec_prepared(name, pqxx::prepare::make_dynamic_params(texts));
            } else {
                pqxx::nontransaction once(*_connection);
                result = once.exec_prepared(name, pqxx::prepare::make_dynamic_params(texts));
            }
            std::vector<SqlRow> rows;
            rows.reserve(result.size());
            for (const auto& row : result) {
                std::vector<SqlRow::Column> columns;
                columns.reserve(row.size());
                for (const auto& field : row) {
                    // Tested first because a NULL field would otherwise read as an empty string.
                    // Other values stay text, even numbers; SqlRow::integer parses them when
                    // asked.
                    if (field.is_null()) {
                        columns.emplace_back(std::monostate{});
                    } else {
                        columns.emplace_back(std::string(field.c_str(), field.size()));
                    }
                }
                rows.emplace_back(std::move(columns));
            }
            return rows;
        });
    }

    void executeScript(const std::string& sql) override {
        guarded([&] {
            if (_work) {
                _work->exec(sql);
            } else {
                pqxx::nontransaction once(*_connection);
                once.exec(sql);
            }
            return 0;
        });
    }

    void begin() override {
        guarded([&] {
            _work = std::make_unique<pqxx::work>(*_connection);
            return 0;
        });
    }
    void commit() override {
        if (!_work) throw SqlError("commit without a transaction");
        // Taken out of _work before committing, so the connection has left the transaction whether
        // or not the commit throws, and a rollback() after a failure finds nothing to do.
        std::unique_ptr<pqxx::work> work = std::move(_work);
        guarded([&] {
            work->commit();
            return 0;
        });
    }
    void rollback() noexcept override {
        if (!_work) return;
        try {
            _work->abort();
        } catch (...) {
            _broken = true;
        }
        _work.reset();
    }
    // The lock belongs to the transaction and ends with it; called outside one, it would be
    // released as soon as this statement finished.
    void lockSchema() override {
        query("SELECT pg_advisory_xact_lock(" + std::to_string(SCHEMA_LOCK_KEY) + ")", {});
    }
    bool isBroken() const override { return _broken || !_connection->is_open(); }

private:
    // Names are s0, s1 and so on, unique because entries are never removed from the map. The entry
    // is added only after prepare succeeds, so a statement that failed to prepare is tried afresh
    // next time.
    const std::string& prepared(const std::string& sql) {
        auto found = _statements.find(sql);
        if (found != _statements.end()) return found->second;
        const std::string name = "s" + std::to_string(_statements.size());
        _connection->prepare(name, PostgresDatabase::numberPlaceholders(sql));
        return _statements.emplace(sql, name).first->second;
    }

    // Runs the body and translates what it throws, the specific types before std::exception. A
    // lost connection is retryable, but on a new connection since this one is now broken. A commit
    // in doubt is not: it may have taken effect, and running it again could apply the work twice.
    template <typename Body> auto guarded(Body body) -> decltype(body()) {
        try {
            return body();
        } catch (const pqxx::broken_connection& e) {
            _broken = true;
            throw SqlError(std::string("PostgreSQL connection lost: ") + e.what(), true);
        } catch (const pqxx::sql_error& e) {
            throw SqlError(std::string("PostgreSQL: ") + e.what(), retryableState(e.sqlstate()));
        } catch (const pqxx::in_doubt_error& e) {
            _broken = true;
            throw SqlError(std::string("PostgreSQL commit in doubt: ") + e.what());
        } catch (const std::exception& e) {
            throw SqlError(std::string("PostgreSQL: ") + e.what());
        }
    }

    std::unique_ptr<pqxx::connection> _connection;
    // Declared after _connection so that it is destroyed first; an open transaction still needs
    // its connection when it ends.
    std::unique_ptr<pqxx::work> _work;
    std::unordered_map<std::string, std::string> _statements;
    bool _broken = false;
};

} // namespace

// Turns "a = '?' AND b = ? AND c = ?" into "a = '?' AND b = $1 AND c = $2". A doubled quote inside
// a literal closes and at once reopens it, so the text after it still counts as quoted.
std::string PostgresDatabase::numberPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

std::unique_ptr<SqlConnection> PostgresDatabase::connect() { return std::make_unique<PostgresConnection>(_url); }

} // namespace pocko::server
