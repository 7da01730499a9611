/*
 * Merges what the game sends into the player, score, item and life message tables and reads the
 * merged state back. Each write runs through transact, which runs a body between begin and commit
 * on a pooled connection and repeats it on a retryable conflict; plain reads take a connection
 * without one. The merge rules sit in the SQL upserts, so old and new values are compared in the
 * statement that writes them. The helpers take a connection instead of acquiring one, which lets
 * one transaction combine several. Score and item rows reference a player row, so registration
 * comes first.
 */
#include "GameStore.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "Migrations.h"
#include "ServerLog.h"
#include "TokenHash.h"

namespace pocko::server {

namespace {

// A transaction the database gave up on is run again this many times.
constexpr int TRANSACTION_ATTEMPTS = 5;
// Friend lists are looked up in chunks of this many ids a statement.
constexpr size_t IDS_PER_STATEMENT = 200;

// The word is stored in life_messages.kind, part of that table's primary key, so changing it would
// cut off rows already stored.
const char* kindName(LifeMessageKind kind) { return kind == LifeMessageKind::REQUEST ? "request" : "gift"; }

// A count of 3 gives "?,?,?". A count of 0 gives an empty string, which PostgreSQL does not accept
// inside IN (), so callers pass at least 1.
std::string placeholders(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += i ? ",?" : "?";
    return out;
}

// Whole seconds, so messages stored close together can share a time and their listing needs a
// second sort key.
int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

// The score filter also leaves out a row that has stars but no score, which writeScores can store.
std::vector<ScoreEntry> readScores(SqlConnection& c, const std::string& fbId) {
    std::vector<ScoreEntry> out;
    for (const SqlRow& row :
         c.query("SELECT level, score, star FROM scores WHERE fb_id = ? AND score > 0 ORDER BY level", {fbId})) {
        out.push_back({static_cast<int>(row.integer(0)), row.integer(1), static_cast<int>(row.integer(2))});
    }
    return out;
}

std::vector<ItemEntry> readItems(SqlConnection& c, const std::string& fbId) {
    std::vector<ItemEntry> out;
    for (const SqlRow& row : c.query("SELECT tag, name, is_equipped, is_purchased, quantity FROM items "
                                     "WHERE fb_id = ? ORDER BY tag",
                                     {fbId})) {
        out.push_back({row.text(0), row.text(1), row.integer(2) != 0, row.integer(3) != 0, row.integer(4)});
    }
    return out;
}

// The list is taken by value, so sorting leaves the caller's copy alone and a repeated transaction
// starts from the same input.
void writeScores(SqlConnection& c, const std::string& fbId, std::vector<ScoreEntry> scores) {
    // One order for every writer, so two transactions on one player never
    // wait on each other's rows crosswise.
    std::sort(scores.begin(), scores.end(), [](const ScoreEntry& a, const ScoreEntry& b) { return a.level < b.level; });
    for (const ScoreEntry& entry : scores) {
        // A level never played changes nothing and needs no row.
        if (entry.score <= 0 && entry.star <= 0) continue;
        // Score and star are merged separately: a stored 500 with 3 stars, sent 800 with 2 stars,
        // becomes 800 with 3 stars. A level listed twice is merged twice, and the higher values
        // remain.
        c.execute("INSERT INTO scores (fb_id, level, score, star) VALUES (?, ?, ?, ?) "
                  "ON CONFLICT (fb_id, level) DO UPDATE SET "
                  "score = CASE WHEN excluded.score > scores.score THEN excluded.score ELSE scores.score END, "
                  "star = CASE WHEN excluded.star > scores.star THEN excluded.star ELSE scores.star END",
                  {fbId, int64_t{entry.level}, entry.score, int64_t{entry.star}});
    }
}

void writeItems(SqlConnection& c, const std::string& fbId, std::vector<ItemEntry> items, bool firstTime) {
    // Sorted by tag for the same reason scores are sorted by level: writers take the rows in one
    // order.
    std::sort(items.begin(), items.end(), [](const ItemEntry& a, const ItemEntry& b) { return a.tag < b.tag; });
    for (const ItemEntry& item : items) {
        // Outside a first sync the sent quantity replaces the stored one, even when lower: stored
        // 7 and sent 2 gives 2, but 7 when firstTime is set. A first sync also keeps an earlier
        // purchase. An empty name keeps the stored name, and the equipped flag follows the game in
        // both cases. The flag is bound twice because two CASE expressions test it.
        c.execute("INSERT INTO items (fb_id, tag, name, is_equipped, is_purchased, quantity) "
                  "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (fb_id, tag) DO UPDATE SET "
                  "name = CASE WHEN excluded.name = '' THEN items.name ELSE excluded.name END, "
                  "is_equipped = excluded.is_equipped, "
                  "is_purchased = CASE WHEN ? = 1 AND items.is_purchased = 1 THEN 1 ELSE excluded.is_purchased END, "
                  "quantity = CASE WHEN ? = 1 AND items.quantity > excluded.quantity THEN items.quantity "
                  "ELSE excluded.quantity END",
                  {fbId, item.tag, item.name, int64_t{item.isEquipped}, int64_t{item.isPurchased}, item.quantity,
                   int64_t{firstTime}, int64_t{firstTime}});
    }
}

// Calls `body` with each chunk of ids and its placeholder list.
void forEachChunk(const std::vector<std::string>& fbIds,
                  const std::function<void(const std::vector<SqlParam>&, const std::string&)>& body) {
    // 450 ids give chunks of 200, 200 and 50. An empty list makes no call at all, so no statement
    // is built with an empty IN list.
    for (size_t start = 0; start < fbIds.size(); start += IDS_PER_STATEMENT) {
        const size_t count = std::min(IDS_PER_STATEMENT, fbIds.size() - start);
        std::vector<SqlParam> ids(fbIds.begin() + start, fbIds.begin() + start + count);
        body(ids, placeholders(count));
    }
}

} // namespace

// The body may run several times, so it must build its result afresh on each run and leave nothing
// behind outside the database. The commit is inside the try, so a conflict reported only at commit
// is repeated as well.
template <typename Result> Result GameStore::transact(const std::function<Result(SqlConnection&)>& body) {
    for (int attempt = 1;; ++attempt) {
        auto connection = _pool.acquire();
        try {
            connection->begin();
            Result result = body(*connection);
            connection->commit();
            return result;
        } catch (const SqlError& e) {
            // The failed transaction is ended first, whether the error is passed on or the work is
            // repeated.
            connection->rollback();
            // With a limit of 5, failures of runs 1 to 4 may be repeated; the fifth goes to the
            // caller, as does an error that is not retryable at once.
            if (!e.isRetryable() || attempt >= TRANSACTION_ATTEMPTS) throw;
            logf("storage: transaction conflict (%s); attempt %d", e.what(), attempt + 1);
            // The wait grows by 5 ms a run (5, 10, 15, 20), giving the competing transaction time
            // to finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
        }
    }
}

// Runs before the other methods, which need the tables. It does not use transact because
// applyMigrations begins and commits its own transactions.
int GameStore::migrate() {
    auto connection = _pool.acquire();
    return applyMigrations(*connection);
}

// Salt and hash are made once, outside the transaction, so a repeated run stores the same pair.
void GameStore::registerPlayer(const PlayerRecord& player, const std::string& token) {
    const std::string salt = makeSalt();
    const std::string hash = hashToken(salt, token);
    transact<int>([&](SqlConnection& c) {
        // The email column is UNIQUE and the upsert below handles only a conflict on fb_id, so
        // another id holding this address must give it up first or the insert would fail. NULL is
        // used because a UNIQUE column may hold many NULLs.
        c.execute("UPDATE players SET email = NULL WHERE email = ? AND fb_id <> ?", {player.email, player.fbId});
        // The row is updated in place, since deleting and reinserting it would cascade to the
        // player's scores and items. The new hash replaces the old one, so only the latest token
        // matches.
        c.execute("INSERT INTO players (fb_id, email, name, avatar, app_id, token_salt, token_hash, registered_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (fb_id) DO UPDATE SET "
                  "email = excluded.email, name = excluded.name, avatar = excluded.avatar, "
                  "app_id = excluded.app_id, token_salt = excluded.token_salt, token_hash = excluded.token_hash, "
                  "registered_at = excluded.registered_at",
                  {player.fbId, player.email, player.name, player.avatar, player.appId, salt, hash, now()});
        return 0;
    });
}

// The UNIQUE column allows one row at most. A player whose address moved to another id has NULL
// there and is no longer found by it.
std::optional<PlayerRecord> GameStore::findPlayerByEmail(const std::string& email) {
    auto connection = _pool.acquire();
    const auto rows =
        connection->query("SELECT fb_id, email, name, avatar, app_id FROM players WHERE email = ?", {email});
    if (rows.empty()) return std::nullopt;
    return PlayerRecord{rows[0].text(0), rows[0].text(1), rows[0].text(2), rows[0].text(3), rows[0].text(4)};
}

// Salt first, then hash. Both are strings, so a swapped order would still compile.
std::optional<std::pair<std::string, std::string>> GameStore::tokenHashOf(const std::string& fbId) {
    auto connection = _pool.acquire();
    const auto rows = connection->query("SELECT token_salt, token_hash FROM players WHERE fb_id = ?", {fbId});
    if (rows.empty()) return std::nullopt;
    return std::make_pair(rows[0].text(0), rows[0].text(1));
}

std::vector<ScoreEntry> GameStore::mergeScores(const std::string& fbId, const std::vector<ScoreEntry>& scores) {
    return transact<std::vector<ScoreEntry>>([&](SqlConnection& c) {
        writeScores(c, fbId, scores);
        // Read inside the same transaction, so the answer includes the rows just written.
        return readScores(c, fbId);
    });
}

// The list is empty both for an unknown player and for one without scores.
std::vector<ScoreEntry> GameStore::scoresOf(const std::string& fbId) {
    auto connection = _pool.acquire();
    return readScores(*connection, fbId);
}

std::vector<ItemEntry> GameStore::syncItems(const std::string& fbId, const std::vector<ItemEntry>& items,
                                            bool firstTime) {
    // The answer can differ from what was sent: it includes stored items the game did not list and
    // values the merge kept.
    return transact<std::vector<ItemEntry>>([&](SqlConnection& c) {
        writeItems(c, fbId, items, firstTime);
        return readItems(c, fbId);
    });
}

std::pair<std::vector<ScoreEntry>, std::vector<ItemEntry>> GameStore::syncData(const std::string& fbId,
                                                                               const std::vector<ScoreEntry>& scores,
                                                                               const std::vector<ItemEntry>& items,
                                                                               bool firstTime) {
    using Both = std::pair<std::vector<ScoreEntry>, std::vector<ItemEntry>>;
    // If the items fail, the scores are rolled back too, so a sync is stored whole or not at all.
    return transact<Both>([&](SqlConnection& c) {
        writeScores(c, fbId, scores);
        writeItems(c, fbId, items, firstTime);
        return Both(readScores(c, fbId), readItems(c, fbId));
    });
}

std::vector<ItemEntry> GameStore::itemsOf(const std::string& fbId) {
    auto connection = _pool.acquire();
    return readItems(*connection, fbId);
}

// Ids without a player row or a score on the level are left out. IN ignores an id repeated within
// a chunk, but not one repeated in another chunk.
std::vector<PlayerScore> GameStore::levelBoard(int level, const std::vector<std::string>& fbIds) {
    std::vector<PlayerScore> board;
    auto connection = _pool.acquire();
    forEachChunk(fbIds, [&](const std::vector<SqlParam>& ids, const std::string& marks) {
        // Parameters bind by position: the level's placeholder comes before the id list.
        std::vector<SqlParam> params{int64_t{level}};
        params.insert(params.end(), ids.begin(), ids.end());
        for (const SqlRow& row : connection->query("SELECT p.fb_id, p.name, p.avatar, s.score, s.star FROM scores s "
                                                   "JOIN players p ON p.fb_id = s.fb_id "
                                                   "WHERE s.level = ? AND s.score > 0 AND s.fb_id IN (" +
                                                       marks + ")",
                                                   params)) {
            board.push_back({row.text(0), row.text(1), row.text(2), row.integer(3), static_cast<int>(row.integer(4))});
        }
    });
    // Sorted here because each chunk is a separate query. The id breaks ties, so the order is
    // fixed: b 900, a 900, c 700 becomes a, b, c.
    std::sort(board.begin(), board.end(), [](const PlayerScore& a, const PlayerScore& b) {
        return a.score != b.score ? a.score > b.score : a.fbId < b.fbId;
    });
    return board;
}

// Unregistered ids are absent from the result. Rows are ordered by id within each chunk, not over
// the whole list.
std::vector<PlayerLevel> GameStore::highestLevels(const std::vector<std::string>& fbIds) {
    std::vector<PlayerLevel> levels;
    auto connection = _pool.acquire();
    forEachChunk(fbIds, [&](const std::vector<SqlParam>& ids, const std::string& marks) {
        for (const SqlRow& row : connection->query(
                 "SELECT p.fb_id, p.avatar, "
                 "COALESCE((SELECT MAX(s.level) FROM scores s WHERE s.fb_id = p.fb_id AND s.score > 0), 0) "
                 "FROM players p WHERE p.fb_id IN (" +
                     marks + ") ORDER BY p.fb_id",
                 ids)) {
            // A player without scores comes back from the query as 0 and is raised to level 1.
            levels.push_back({row.text(0), row.text(1), std::max(1, static_cast<int>(row.integer(2)))});
        }
    });
    return levels;
}

void GameStore::addLifeMessages(LifeMessageKind kind, const std::string& sender,
                                const std::vector<std::string>& recipients, const std::string& requestId) {
    std::vector<std::string> sorted(recipients);
    // Sorting gives writers one row order and puts equal ids side by side, which std::unique needs
    // to drop repeats.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Taken once, so all recipients share one time, also when the transaction is repeated.
    const int64_t at = now();
    transact<int>([&](SqlConnection& c) {
        for (const std::string& recipient : sorted) {
            // A pending message keeps its time and shown mark, and so its place in the list; a
            // served one gets the new time and counts as not shown. The CASE expressions read the
            // row as it was before the update, so setting served to 0 in the same statement does
            // not affect them.
            c.execute("INSERT INTO life_messages (kind, sender, recipient, request_id, created_at, served) "
                      "VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT (kind, sender, recipient) DO UPDATE SET "
                      "request_id = excluded.request_id, "
                      "created_at = CASE WHEN life_messages.served = 0 THEN life_messages.created_at "
                      "ELSE excluded.created_at END, "
                      "shown = CASE WHEN life_messages.served = 0 THEN life_messages.shown ELSE 0 END, served = 0",
                      {std::string(kindName(kind)), sender, recipient, requestId, at});
        }
        return 0;
    });
}

std::vector<PlayerScore> GameStore::pendingLifeMessages(LifeMessageKind kind, const std::string& recipient,
                                                       bool markShown) {
    auto list = [&](SqlConnection& c) {
        std::vector<PlayerScore> out;
        // The LEFT JOIN keeps messages whose sender has no player row, with an empty name and
        // avatar. A SUM over no rows is NULL, hence the COALESCE to 0.
        for (const SqlRow& row : c.query(
                 "SELECT m.sender, COALESCE(p.name, ''), COALESCE(p.avatar, ''), "
                 "COALESCE((SELECT SUM(s.score) FROM scores s WHERE s.fb_id = m.sender), 0), "
                 "COALESCE((SELECT SUM(s.star) FROM scores s WHERE s.fb_id = m.sender), 0) "
                 "FROM life_messages m LEFT JOIN players p ON p.fb_id = m.sender "
                 "WHERE m.recipient = ? AND m.kind = ? AND m.served = 0 ORDER BY m.created_at, m.sender",
                 {recipient, std::string(kindName(kind))})) {
            out.push_back({row.text(0), row.text(1), row.text(2), row.integer(3), static_cast<int>(row.integer(4))});
        }
        return out;
    };
    if (!markShown) {
        auto connection = _pool.acquire();
        return list(*connection);
    }
    // Listing and marking share one transaction, so a failed update leaves no message marked.
    return transact<std::vector<PlayerScore>>([&](SqlConnection& c) {
        std::vector<PlayerScore> out = list(c);
        // Exactly the messages listed: one stored meanwhile stays unshown.
        std::vector<std::string> senders;
        // The fbId here is the sender's. With kind and recipient fixed, the primary key allows one
        // message per sender, so the senders identify the listed rows.
        for (const PlayerScore& message : out) senders.push_back(message.fbId);
        forEachChunk(senders, [&](const std::vector<SqlParam>& ids, const std::string& marks) {
            std::vector<SqlParam> params{recipient, std::string(kindName(kind))};
            params.insert(params.end(), ids.begin(), ids.end());
            c.execute("UPDATE life_messages SET shown = 1 WHERE recipient = ? AND kind = ? AND served = 0 "
                      "AND sender IN (" +
                          marks + ")",
                      params);
        });
        return out;
    });
}

// No sender list means every sender, while an empty list means none: it makes no chunk, changes
// nothing and returns 0.
int GameStore::serveLifeMessages(LifeMessageKind kind, const std::string& recipient,
                                 const std::optional<std::vector<std::string>>& senders, bool shownOnly) {
    return transact<int>([&](SqlConnection& c) {
        const std::vector<SqlParam> base{recipient, std::string(kindName(kind))};
        // Declared inside the body so that a repeated run counts from 0 again.
        int served = 0;
        auto count = [&](std::string filter, const std::vector<SqlParam>& params) {
            // This condition has no placeholder, so the parameters still line up.
            if (shownOnly) filter += " AND shown = 1";
            const auto rows = c.query("SELECT COUNT(*) FROM life_messages WHERE recipient = ? AND kind = ? "
                                      "AND served = 0" +
                                          filter,
                                      params);
            // Counted before the update, which takes these rows out of the filter by setting
            // served to 1.
            served += rows.empty() ? 0 : static_cast<int>(rows[0].integer(0));
            c.execute("UPDATE life_messages SET served = 1 WHERE recipient = ? AND kind = ? AND served = 0" + filter,
                      params);
        };
        if (!senders) {
            count("", base);
        } else {
            // The counts of the chunks add up. A sender repeated in a later chunk is not counted
            // twice, as the first chunk already served the message.
            forEachChunk(*senders, [&](const std::vector<SqlParam>& ids, const std::string& marks) {
                std::vector<SqlParam> params(base);
                params.insert(params.end(), ids.begin(), ids.end());
                count(" AND sender IN (" + marks + ")", params);
            });
        }
        return served;
    });
}

} // namespace pocko::server
