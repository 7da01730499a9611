#pragma once
// The players' data and the rules that merge what the game sends into it,
// written once over the SqlDatabase interface for both back ends:
//  - a player's score and stars on a level only ever rise;
//  - shop quantities follow the game's latest sync, except the first sync of
//    a device after a login, which keeps the larger of the two counts so that
//    a fresh install cannot wipe what the player holds elsewhere;
//  - life requests and gifts are kept until the recipient has them served.
// Every operation is one transaction, run again when the database reports a
// conflict it may resolve; a failure is thrown as SqlError.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionPool.h"
#include "IdentityProvider.h"

namespace pocko::server {

struct PlayerRecord {
    std::string fbId;
    std::string email;
    std::string name;
    std::string avatar;
    std::string appId;
};

struct ScoreEntry {
    int level = 0;
    int64_t score = 0;
    int star = 0;
};

struct ItemEntry {
    std::string tag;
    std::string name;
    bool isEquipped = false;
    bool isPurchased = false;
    int64_t quantity = 0;
};

// A player as friends see them, with a score and stars for the listing.
struct PlayerScore {
    std::string fbId;
    std::string name;
    std::string avatar;
    int64_t score = 0;
    int star = 0;
};

struct PlayerLevel {
    std::string fbId;
    std::string avatar;
    int level = 0;
};

enum class LifeMessageKind {
    // The sender asked the recipient for a life.
    REQUEST,
    // The sender sent the recipient a life.
    GIFT,
};

class GameStore {
public:
    explicit GameStore(SqlDatabase& database) : _pool(database) {}

    // Applies the numbered migrations; returns the schema version.
    int migrate();

    // Records a player whose token the provider accepted; the token itself is
    // kept only as a salted hash. An e-mail moving to another id leaves the
    // old one.
    void registerPlayer(const PlayerRecord& player, const std::string& token);
    std::optional<PlayerRecord> findPlayerByEmail(const std::string& email);
    // The stored token hash and its salt, for checks and audits.
    std::optional<std::pair<std::string, std::string>> tokenHashOf(const std::string& fbId);

    // Merges scores (rise only) and returns every stored level of the player
    // with a score above 0, by level.
    std::vector<ScoreEntry> mergeScores(const std::string& fbId, const std::vector<ScoreEntry>& scores);
    std::vector<ScoreEntry> scoresOf(const std::string& fbId);
    // Merges the game's items and returns every stored item of the player.
    std::vector<ItemEntry> syncItems(const std::string& fbId, const std::vector<ItemEntry>& items, bool firstTime);
    // Both merges in one transaction.
    std::pair<std::vector<ScoreEntry>, std::vector<ItemEntry>> syncData(const std::string& fbId,
                                                                        const std::vector<ScoreEntry>& scores,
                                                                        const std::vector<ItemEntry>& items,
                                                                        bool firstTime);
    std::vector<ItemEntry> itemsOf(const std::string& fbId);

    // The registered players among `fbIds` with a score above 0 on the
    // level, best first (ties by id).
    std::vector<PlayerScore> levelBoard(int level, const std::vector<std::string>& fbIds);
    // Each registered player among `fbIds` with the highest level they have
    // scored on (1 when none yet).
    std::vector<PlayerLevel> highestLevels(const std::vector<std::string>& fbIds);

    // Stores one message from the sender to each recipient; a message of the
    // same kind already pending between them stays one, a served one is
    // pending again.
    void addLifeMessages(LifeMessageKind kind, const std::string& sender, const std::vector<std::string>& recipients,
                         const std::string& requestId);
    // The pending messages to the recipient, oldest first, with the sender's
    // total score and stars; with `markShown` those listed count as shown to
    // the recipient from now on.
    std::vector<PlayerScore> pendingLifeMessages(LifeMessageKind kind, const std::string& recipient,
                                                 bool markShown = false);
    // Serves the pending messages to the recipient (from `senders` only, when
    // given; only those shown to the recipient, with `shownOnly`); returns how
    // many were served.
    int serveLifeMessages(LifeMessageKind kind, const std::string& recipient,
                          const std::optional<std::vector<std::string>>& senders = std::nullopt,
                          bool shownOnly = false);

private:
    template <typename Result> Result transact(const std::function<Result(SqlConnection&)>& body);

    ConnectionPool _pool;
};

} // namespace pocko::server
