/*
 * Answers the game's HTTP requests: JSON POST paths for players, scores, items and lives, and
 * plain GETs for pictures and the asset package. The constructor configures the httplib server and
 * installs the routes; bind must then succeed before run, which blocks while the server listens.
 * Each POST path goes through one wrapper that parses the body, runs a handler and turns whatever
 * it throws into a JSON answer. Handlers read members with the helpers below, work through the
 * store and the identity provider, and fill an Answer. Thread-local variables carry the status,
 * start time and Host of a request, which stays on one worker thread from routing to its log line.
 */
#include "GameServer.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <limits>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <set>
#include <sys/socket.h>
#include <sstream>

#include "PictureMaker.h"
#include "ServerLog.h"

namespace pocko::server {

namespace {

// Bounds on what one request may carry; the game sends far less.
constexpr size_t MAX_EMAIL_BYTES = 320;
// Counted in bytes, not characters. The picture route's pattern repeats this bound as a literal
// 128, so a change here needs one there too.
constexpr size_t MAX_ID_BYTES = 128;
constexpr size_t MAX_TEXT_BYTES = 256;
constexpr size_t MAX_TOKEN_BYTES = 4096;
constexpr size_t MAX_SCORES = 10000;
constexpr size_t MAX_ITEMS = 1000;
// Bounds the ids in one list, and together with MAX_ID_BYTES the length of the raw comma-separated
// text in readIdList.
constexpr size_t MAX_RECIPIENTS = 200;
// Level numbers and scores the storage accepts; entries outside are skipped.
constexpr int64_t MAX_LEVEL = 100000;
// The largest 32-bit signed value, 2147483647, although the number is read and carried as 64 bits
// so that a bigger one can be recognised and skipped instead of wrapping.
constexpr int64_t MAX_SCORE = std::numeric_limits<int32_t>::max();
constexpr int64_t MAX_STARS = 3;
constexpr int64_t MAX_QUANTITY = std::numeric_limits<int32_t>::max();
// Connections waiting to be accepted.
constexpr int LISTEN_BACKLOG = 1024;
// The version file is one short line.
constexpr std::uintmax_t MAX_VERSION_FILE_BYTES = 4096;

// The request's own fault: answered with HTTP 400.
struct BadRequest {
    // Sent to the client as it stands. The struct does not derive from std::exception, so only its
    // own catch in installRoutes turns it into an answer.
    std::string message;
};

// A refusal the game handles: HTTP 200 with this "status" and "message".
struct Refusal {
    // Goes into the JSON body and the log line only; the HTTP status stays 200, so the game has to
    // look at "status" to see the refusal.
    int status;
    std::string message;
};

using Json = rapidjson::Document;
using JsonValue = rapidjson::Value;

// What a handler built: the members after "status".
class Answer {
public:
    // The document must be an object from the start, since AddMember works on objects only; a
    // handler that adds nothing then yields just the status.
    Answer() { _doc.SetObject(); }
    rapidjson::Document::AllocatorType& allocator() { return _doc.GetAllocator(); }
    // Copies the key into the document's allocator and moves the value in. The value's own strings
    // and children must come from this same Answer's allocator, because they are linked in and not
    // copied.
    void add(const char* key, JsonValue value) { _doc.AddMember(JsonValue(key, allocator()), value, allocator()); }
    // Copies the text into the document, so the source string may go away before the answer is
    // rendered. The explicit length keeps the whole string.
    JsonValue text(const std::string& value) { return JsonValue(value.c_str(), value.size(), allocator()); }
    const JsonValue& members() const { return _doc; }

private:
    // Owns the memory of every value built through allocator() and text(), so those values must
    // not outlive the Answer.
    Json _doc;
};

// Writes "status" first, then the optional message, then the members in the order they were added.
// A refusal gives {"status":403,"message":"..."}, while a success passes a null message and has
// its members follow {"status":200.
std::string render(int status, const std::string* message, const JsonValue* members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("status");
    writer.Int(status);
    if (message) {
        writer.Key("message");
        writer.String(message->c_str(), message->size());
    }
    if (members) {
        for (auto m = members->MemberBegin(); m != members->MemberEnd(); ++m) {
            writer.Key(m->name.GetString(), m->name.GetStringLength());
            m->value.Accept(writer);
        }
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The application status of the request being handled on this thread, for
// its log line.
thread_local int answeredStatus = 0;
// A zero time point means that no request has passed the pre-routing handler since the last log
// line; the logger then prints 0.0 ms instead of a meaningless duration.
thread_local std::chrono::steady_clock::time_point requestStart;
// The Host header of the request being handled, for links back to this server.
thread_local std::string requestHost;

// Sets the HTTP status and the JSON status separately, since a Refusal needs 200 in the one and
// its own number in the other. It also notes the JSON status for the logger, so JSON answers
// should be sent through here.
void reply(httplib::Response& res, int httpStatus, int status, const std::string* message,
           const JsonValue* members = nullptr) {
    res.status = httpStatus;
    answeredStatus = status;
    res.set_content(render(status, message, members), "application/json; charset=utf-8");
}

// --- reading request members -----------------------------------------------

const JsonValue* member(const JsonValue& body, const char* key) {
    // A member set to null counts as absent, so callers have one case to handle. The body must be
    // an object, as FindMember requires, and the returned pointer is valid only while the parsed
    // document lives.
    auto found = body.FindMember(key);
    return found == body.MemberEnd() || found->value.IsNull() ? nullptr : &found->value;
}

std::string checkedText(const JsonValue& value, const char* key, size_t maxBytes) {
    const std::string text(value.GetString(), value.GetStringLength());
    if (text.size() > maxBytes) throw BadRequest{std::string("\"") + key + "\" is too long"};
    if (text.find('\0') != std::string::npos) throw BadRequest{std::string("\"") + key + "\" holds a NUL character"};
    return text;
}

// An empty string passes, because only a missing or null member is "missing" here; callers for
// whom empty is wrong check that themselves, as the player lookup does.
std::string requireText(const JsonValue& body, const char* key, size_t maxBytes) {
    const JsonValue* value = member(body, key);
    if (!value) throw BadRequest{std::string("\"") + key + "\" is missing"};
    if (!value->IsString()) throw BadRequest{std::string("\"") + key + "\" must be a string"};
    return checkedText(*value, key, maxBytes);
}

// A missing member and an empty string both come back as "", so the caller cannot tell them apart.
// A member of the wrong type is still a BadRequest.
std::string optionalText(const JsonValue& body, const char* key, size_t maxBytes) {
    const JsonValue* value = member(body, key);
    if (!value) return {};
    if (!value->IsString()) throw BadRequest{std::string("\"") + key + "\" must be a string"};
    return checkedText(*value, key, maxBytes);
}

// A whole number given as a JSON integer (or, where the game writes one into
// a string, as decimal text). False when the value is missing or not one.
bool wholeNumber(const JsonValue* value, bool allowText, int64_t& out) {
    // The result counts only when the function returns true: text such as "12x" leaves 12 here and
    // returns false.
    out = 0;
    if (!value || value->IsBool()) return false;
    // Negative integers pass, so callers check the range. A number written with a fraction, such
    // as 5.0, is not an Int64 and fails.
    if (value->IsInt64()) {
        out = value->GetInt64();
        return true;
    }
    if (allowText && value->IsString()) {
        const std::string text(value->GetString(), value->GetStringLength());
        // Eighteen digits give at most 999999999999999999, well below the int64_t maximum of about
        // 9.2 * 10^18, so the loop below cannot overflow. The digit test also rules out signs and
        // spaces.
        if (text.empty() || text.size() > 18) return false;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            // Builds the number digit by digit: "42" goes from 0 to 4 to 42, and leading zeros do
            // no harm, so "007" is 7.
            out = out * 10 + (c - '0');
        }
        return true;
    }
    return false;
}

// A flag as the game writes it: 1 or 0, or JSON true or false.
std::optional<bool> flag(const JsonValue* value) {
    // An absent flag means false, while a nullopt means the value was there but is no flag, such
    // as 2 or the string "1". Callers must test the optional before reading it.
    if (!value) return false;
    if (value->IsBool()) return value->GetBool();
    if (value->IsInt64() && (value->GetInt64() == 0 || value->GetInt64() == 1)) return value->GetInt64() == 1;
    return std::nullopt;
}

const JsonValue& requireArray(const JsonValue& body, const char* key, size_t maxEntries) {
    const JsonValue* value = member(body, key);
    if (!value) throw BadRequest{std::string("\"") + key + "\" is missing"};
    if (!value->IsArray()) throw BadRequest{std::string("\"") + key + "\" must be a list"};
    // The limit counts entries as sent, before any are skipped, and refuses the whole request; the
    // list is never cut short. The returned reference points into the body.
    if (value->Size() > maxEntries) throw BadRequest{std::string("\"") + key + "\" has too many entries"};
    return *value;
}

// Scores of the game's level records; entries that cannot be a level's
// record are skipped (and counted), the rest are kept.
std::vector<ScoreEntry> readScores(const JsonValue& body, int& skipped) {
    std::vector<ScoreEntry> scores;
    for (const JsonValue& entry : requireArray(body, "scores", MAX_SCORES).GetArray()) {
        if (!entry.IsObject()) {
            ++skipped;
            continue;
        }
        const JsonValue* level = member(entry, "level");
        const JsonValue* score = member(entry, "score");
        const JsonValue* star = member(entry, "star");
        int64_t levelNumber = 0;
        int64_t scoreNumber = 0;
        int64_t starNumber = 0;
        // A missing star is accepted and stays 0, whereas a star that is present but not an
        // integer drops the entry. So {"level":"12","score":500} becomes level 12, score 500, star
        // 0.
        const bool starOk = !star || wholeNumber(star, false, starNumber);
        if (!wholeNumber(level, true, levelNumber) || !wholeNumber(score, false, scoreNumber) || !starOk ||
            levelNumber < 1 || levelNumber > MAX_LEVEL || scoreNumber < 0 || scoreNumber > MAX_SCORE ||
            starNumber < 0 || starNumber > MAX_STARS) {
            ++skipped;
            continue;
        }
        // The narrowing casts lose nothing, because the checks above hold the level to 1..100000
        // and the star to 0..3.
        scores.push_back({static_cast<int>(levelNumber), scoreNumber, static_cast<int>(starNumber)});
    }
    return scores;
}

// Like readScores it skips bad entries and counts them, but it also leaves at most one entry for
// each tag. An entry needs a non-empty tag and a quantity; a missing name becomes empty and
// missing flags become false.
std::vector<ItemEntry> readItems(const JsonValue& body, int& skipped) {
    std::vector<ItemEntry> items;
    std::set<std::string> seen;
    for (const JsonValue& entry : requireArray(body, "items", MAX_ITEMS).GetArray()) {
        if (!entry.IsObject()) {
            ++skipped;
            continue;
        }
        const JsonValue* tag = member(entry, "tag");
        const JsonValue* name = member(entry, "name");
        const JsonValue* quantity = member(entry, "quantity");
        const auto equipped = flag(member(entry, "is_equipped"));
        const auto purchased = flag(member(entry, "is_purchased"));
        int64_t count = 0;
        // Unlike the flags, the quantity has no default: when it is missing, countOk is false and
        // the entry is skipped.
        const bool countOk = wholeNumber(quantity, false, count);
        if (!tag || !tag->IsString() || tag->GetStringLength() == 0 || tag->GetStringLength() > MAX_TEXT_BYTES ||
            (name && (!name->IsString() || name->GetStringLength() > MAX_TEXT_BYTES)) || !equipped || !purchased ||
            !countOk || count < 0 || count > MAX_QUANTITY) {
            ++skipped;
            continue;
        }
        ItemEntry item;
        // Type and length were checked above, so checkedText can only object to a NUL character
        // here, which refuses the whole request instead of skipping the entry.
        item.tag = checkedText(*tag, "tag", MAX_TEXT_BYTES);
        item.name = name ? checkedText(*name, "name", MAX_TEXT_BYTES) : std::string();
        item.isEquipped = *equipped;
        item.isPurchased = *purchased;
        item.quantity = count;
        // The last entry of a tag sent twice is the game's latest word.
        if (!seen.insert(item.tag).second) {
            // Overwrites the earlier entry where it stands, so the order of first appearance is
            // kept: tags A (1), B (5), A (3) give A (3), B (5). The seen set guarantees that there
            // is exactly one to replace.
            for (ItemEntry& earlier : items) {
                if (earlier.tag == item.tag) earlier = item;
            }
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// A missing "first_time" reads as false, because flag() treats absence that way; only a value that
// is no flag is refused.
bool readFirstTime(const JsonValue& body) {
    const auto value = flag(member(body, "first_time"));
    if (!value) throw BadRequest{"\"first_time\" must be 0 or 1"};
    return *value;
}

// Comma-separated Facebook ids, as the host's request dialogs report them.
std::vector<std::string> readIdList(const JsonValue& body, const char* key) {
    // Allows 200 ids of 128 bytes with a comma each, 25800 bytes in all, before the text is split.
    // The limits on a single id and on the number of ids are checked separately below.
    const std::string text = requireText(body, key, MAX_RECIPIENTS * (MAX_ID_BYTES + 1));
    std::vector<std::string> ids;
    std::stringstream in(text);
    std::string id;
    while (std::getline(in, id, ',')) {
        // Blanks around an id are trimmed and empty pieces dropped, so " a, ,b " gives "a" and
        // "b". An empty text gives an empty list, which is not an error, and repeated ids are
        // kept.
        const auto first = id.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        id = id.substr(first, id.find_last_not_of(" \t") - first + 1);
        if (id.size() > MAX_ID_BYTES) throw BadRequest{std::string("an id in \"") + key + "\" is too long"};
        ids.push_back(id);
    }
    if (ids.size() > MAX_RECIPIENTS) throw BadRequest{std::string("\"") + key + "\" names too many players"};
    return ids;
}

// --- writing answer members --------------------------------------------------

JsonValue highScores(Answer& answer, const std::vector<ScoreEntry>& scores) {
    JsonValue list(rapidjson::kArrayType);
    for (const ScoreEntry& entry : scores) {
        JsonValue item(rapidjson::kObjectType);
        // The level goes out as a string, a form readScores also accepts when it is sent back; the
        // score and the star are numbers.
        item.AddMember("level", answer.text(std::to_string(entry.level)), answer.allocator());
        item.AddMember("myscore", JsonValue(static_cast<int64_t>(entry.score)), answer.allocator());
        item.AddMember("star", JsonValue(entry.star), answer.allocator());
        // PushBack moves the item into the list and leaves it null, which is why a fresh one is
        // made on each turn.
        list.PushBack(item, answer.allocator());
    }
    return list;
}

JsonValue itemList(Answer& answer, const std::vector<ItemEntry>& items) {
    JsonValue list(rapidjson::kArrayType);
    for (const ItemEntry& entry : items) {
        JsonValue item(rapidjson::kObjectType);
        item.AddMember("name", answer.text(entry.name), answer.allocator());
        item.AddMember("tag", answer.text(entry.tag), answer.allocator());
        item.AddMember("is_equipped", JsonValue(entry.isEquipped), answer.allocator());
        item.AddMember("is_purchased", JsonValue(entry.isPurchased), answer.allocator());
        item.AddMember("quantity", JsonValue(static_cast<int64_t>(entry.quantity)), answer.allocator());
        list.PushBack(item, answer.allocator());
    }
    return list;
}

// Serves both the level board and the lists of pending lives, so a change to these members shows
// in /get_friend_by_level and /get_friend_request alike.
JsonValue friendInfos(Answer& answer, const std::vector<PlayerScore>& players) {
    JsonValue list(rapidjson::kArrayType);
    for (const PlayerScore& player : players) {
        JsonValue item(rapidjson::kObjectType);
        item.AddMember("fbId", answer.text(player.fbId), answer.allocator());
        item.AddMember("fbName", answer.text(player.name), answer.allocator());
        item.AddMember("fbAvatar", answer.text(player.avatar), answer.allocator());
        item.AddMember("score", JsonValue(static_cast<int64_t>(player.score)), answer.allocator());
        item.AddMember("star", JsonValue(player.star), answer.allocator());
        list.PushBack(item, answer.allocator());
    }
    return list;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before anything is read, so a large file is never loaded. The error_code
    // overloads make a missing file a plain nullopt instead of an exception.
    if (error || size > MAX_VERSION_FILE_BYTES || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string value = text.str();
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    size_t start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start]))) ++start;
    // Whitespace goes from both ends but stays inside the text. A file holding only whitespace
    // counts as no version at all, just like a missing one.
    value = value.substr(start);
    if (value.empty()) return std::nullopt;
    return value;
}

} // namespace

GameServer::GameServer(GameStore& store, const IdentityProvider& identity, ServerSettings settings)
    : _store(store), _identity(identity), _settings(std::move(settings)), _http(std::make_unique<httplib::Server>()) {
    // Zero or a negative setting means 64 threads. A worker serves one connection at a time,
    // kept-alive ones included, so this also bounds how many players are served at once.
    const int threads = _settings.threads > 0 ? _settings.threads : 64;
    // The library calls this when it starts listening and takes ownership of the pool, hence the
    // bare new.
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // A larger body is answered by the library with 413 before any handler runs; the error handler
    // below gives that answer its JSON body.
    _http->set_payload_max_length(_settings.maxBodyBytes);
    _http->set_keep_alive_max_count(1000);
    _http->set_read_timeout(15, 0);
    _http->set_write_timeout(15, 0);
    // Runs before routing on the thread that will handle the request, and clears what an earlier
    // request left there. Returning Unhandled lets routing go on as usual.
    _http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        answeredStatus = 0;
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Errors the library answers itself (unknown path, oversize body) get the
    // same JSON shape as every other answer.
    _http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for every error status, including those the handlers set. An
        // answer that already has a body keeps it, so the messages from reply() and the plain-text
        // 404s are not overwritten.
        if (!res.body.empty()) return;
        std::string message = res.status == 413   ? "the request body is over the limit"
                              : res.status == 404 ? "no such path"
                                                  : "the request was refused";
        reply(res, res.status, res.status, &message);
    });
    // One line a request: never the body or the query, which may carry a token.
    _http->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const double ms =
            requestStart.time_since_epoch().count() == 0
                ? 0.0
                : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
        // The answers that do not go through reply(), such as pictures and asset files, leave
        // answeredStatus at 0, so their HTTP status is logged in its place.
        logf("%s %s %d status=%d in=%zuB out=%zuB %.1fms from %s", req.method.c_str(), req.path.c_str(), res.status,
             answeredStatus ? answeredStatus : res.status, req.body.size(), res.body.size(), ms,
             req.remote_addr.c_str());
        // Worker threads are reused. Without this reset, a request that fails before the
        // pre-routing handler would be logged with the status and start time of the one before it.
        answeredStatus = 0;
        requestStart = {};
    });
    installRoutes();
}

GameServer::~GameServer() { stop(); }

// Returns the port in use, which the library picks when port is 0, or -1 when binding fails. It
// must come before run().
int GameServer::bind(const std::string& host, int port) {
    // The library listens with a backlog of 5, so a burst of players
    // connecting at once overflows it and their connections stall for
    // seconds or fail. Listening again on the bound socket raises the bound.
    auto listening = std::make_shared<int>(-1);
    // The callback runs while the library creates its socket and is the way to learn the
    // descriptor. It stays stored in _http after bind returns, so the descriptor sits in a
    // shared_ptr and not in a captured local.
    _http->set_socket_options([listening](int socket) {
        httplib::default_socket_options(socket);
        *listening = socket;
    });
    const int bound = port == 0 ? _http->bind_to_any_port(host) : (_http->bind_to_port(host, port) ? port : -1);
    // Tried only once binding has worked. A failure is logged and the port still returned, because
    // the socket is already listening with the smaller backlog.
    if (bound > 0 && *listening >= 0 && ::listen(*listening, LISTEN_BACKLOG) != 0) {
        logf("pocko-server: cannot raise the listen backlog: %s", std::strerror(errno));
    }
    return bound;
}

// Blocks the calling thread while the server listens, so stop() has to come from another thread.
bool GameServer::run() { return _http->listen_after_bind(); }

void GameServer::stop() {
    if (_http) _http->stop();
}

void GameServer::installRoutes() {
    using Handler = std::function<void(const JsonValue& body, Answer& answer)>;
    // A JSON POST path: parse, dispatch, answer; every failure becomes one of
    // the answers described in the header.
    auto post = [this](const char* path, Handler handler) {
        _http->Post(path, [handler, path](const httplib::Request& req, httplib::Response& res) {
            Json body;
            // The iterative flag keeps deeply nested JSON from using up the call stack, and the
            // encoding flag makes invalid UTF-8 a parse error, so it ends as a 400 like any other
            // malformed body.
            body.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(req.body.data(),
                                                                                             req.body.size());
            // Set on every POST before the handler runs, so /lastest_link never sees the Host of
            // an earlier request on this thread.
            requestHost = req.get_header_value("Host");
            try {
                if (body.HasParseError()) throw BadRequest{"the body is not JSON"};
                if (!body.IsObject()) throw BadRequest{"the body must be a JSON object"};
                Answer answer;
                handler(body, answer);
                // The answer is rendered only after the handler has returned, so one that throws
                // halfway leaves no partial members in the reply.
                reply(res, 200, 200, nullptr, &answer.members());
            } catch (const BadRequest& bad) {
                reply(res, 400, 400, &bad.message);
            } catch (const Refusal& refusal) {
                reply(res, 200, refusal.status, &refusal.message);
            } catch (const SqlError& e) {
                // The details go to the log only; the client gets a fixed sentence and HTTP 500.
                logf("%s: storage failure: %s", path, e.what());
                const std::string message = "the storage is unavailable; try again later";
                reply(res, 500, 500, &message);
            } catch (const std::exception& e) {
                logf("%s: failure: %s", path, e.what());
                const std::string message = "internal error";
                reply(res, 500, 500, &message);
            }
        });
    };

    // The player a request names by its e-mail; one that never registered a
    // token is refused.
    auto player = [this](const JsonValue& body) {
        const std::string email = requireText(body, "fbEmail", MAX_EMAIL_BYTES);
        // The result is dropped on purpose: the call only refuses an application id of the wrong
        // type or length.
        optionalText(body, "fbAppId", MAX_TEXT_BYTES);
        if (email.empty()) throw Refusal{403, "no e-mail given; log in first"};
        auto found = _store.findPlayerByEmail(email);
        if (!found) throw Refusal{403, "no player has registered with this e-mail"};
        return *found;
    };
    // Asks the identity provider on each call and keeps only the ids, in the provider's order. The
    // player's own id is not added here.
    auto friendIds = [this](const PlayerRecord& self) {
        std::vector<std::string> ids;
        for (const FriendRef& ref : _identity.friendsOf(self.fbId)) ids.push_back(ref.fbId);
        return ids;
    };
    auto logSkipped = [](const char* path, const char* what, int skipped) {
        if (skipped) logf("%s: %d %s entries that are not a record were skipped", path, skipped, what);
    };

    // The step that has to come first for a player, since the other player paths look up the
    // record it registers. The id, e-mail, name and picture come from the verified identity and
    // not from the request; only the application id is taken from the body.
    post("/post_facebook_token", [this](const JsonValue& body, Answer& answer) {
        const std::string token = requireText(body, "fbToken", MAX_TOKEN_BYTES);
        const std::string appId = optionalText(body, "fbAppId", MAX_TEXT_BYTES);
        const auto identity = _identity.verifyToken(token, appId);
        if (!identity) throw Refusal{401, "the access token was not accepted"};
        _store.registerPlayer({identity->fbId, identity->email, identity->name, identity->avatar, appId}, token);
        answer.add("fbId", answer.text(identity->fbId));
        answer.add("fbEmail", answer.text(identity->email));
        answer.add("fbName", answer.text(identity->name));
        answer.add("fbAvatar", answer.text(identity->avatar));
    });

    post("/friend_list", [this, player](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        JsonValue list(rapidjson::kArrayType);
        for (const FriendRef& ref : _identity.friendsOf(self.fbId)) {
            JsonValue item(rapidjson::kObjectType);
            item.AddMember("fbId", answer.text(ref.fbId), answer.allocator());
            item.AddMember("fbName", answer.text(ref.name), answer.allocator());
            item.AddMember("fbAvatar", answer.text(ref.avatar), answer.allocator());
            list.PushBack(item, answer.allocator());
        }
        answer.add("friend_list", std::move(list));
    });

    // Answers with the list the store returns from the merge, not with the scores just sent, so
    // the game can take over the stored records.
    post("/sync_highscore", [this, player, logSkipped](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        int skipped = 0;
        const auto scores = readScores(body, skipped);
        logSkipped("/sync_highscore", "score", skipped);
        answer.add("high_scores", highScores(answer, _store.mergeScores(self.fbId, scores)));
    });

    post("/sync_data", [this, player, logSkipped](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        int skippedScores = 0;
        int skippedItems = 0;
        const auto scores = readScores(body, skippedScores);
        const auto items = readItems(body, skippedItems);
        // All three parts are read before the store is touched, so a malformed items list or flag
        // refuses the request without storing its scores.
        const bool firstTime = readFirstTime(body);
        logSkipped("/sync_data", "score", skippedScores);
        logSkipped("/sync_data", "item", skippedItems);
        const auto [storedScores, storedItems] = _store.syncData(self.fbId, scores, items, firstTime);
        answer.add("high_scores", highScores(answer, storedScores));
        answer.add("items", itemList(answer, storedItems));
    });

    post("/shop_sync_information", [this, player, logSkipped](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        int skipped = 0;
        const auto items = readItems(body, skipped);
        const bool firstTime = readFirstTime(body);
        logSkipped("/shop_sync_information", "item", skipped);
        answer.add("items", itemList(answer, _store.syncItems(self.fbId, items, firstTime)));
    });

    post("/get_friend_by_level", [this, player, friendIds](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        const JsonValue* levelValue = member(body, "levelId");
        int64_t level = 0;
        // Accepts 12 as well as "12". Unlike a bad entry in a score list, a bad level here has
        // nothing to fall back on and refuses the request.
        if (!wholeNumber(levelValue, true, level) || level < 1 || level > MAX_LEVEL) {
            throw BadRequest{"\"levelId\" must be a level number"};
        }
        // The table ranks the player among their friends.
        std::vector<std::string> ids = friendIds(self);
        ids.push_back(self.fbId);
        answer.add("friends", friendInfos(answer, _store.levelBoard(static_cast<int>(level), ids)));
    });

    post("/top_user", [this, player, friendIds](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        JsonValue list(rapidjson::kArrayType);
        // Only friends are passed, without the player's own id, which /get_friend_by_level does
        // add.
        for (const PlayerLevel& entry : _store.highestLevels(friendIds(self))) {
            JsonValue item(rapidjson::kObjectType);
            item.AddMember("fbId", answer.text(entry.fbId), answer.allocator());
            item.AddMember("fbAvatar", answer.text(entry.avatar), answer.allocator());
            item.AddMember("level", JsonValue(entry.level), answer.allocator());
            list.PushBack(item, answer.allocator());
        }
        answer.add("top_users", std::move(list));
    });

    // Lives go between friends only: ids that are not the player's friends
    // are left out, so a crafted request cannot hand lives to anyone.
    auto onlyFriends = [this](const PlayerRecord& self, const std::vector<std::string>& ids, const char* path) {
        std::set<std::string> friends;
        for (const FriendRef& ref : _identity.friendsOf(self.fbId)) friends.insert(ref.fbId);
        std::vector<std::string> kept;
        // Keeps the order and any repeats of the ids given. The log counts those dropped: 5 ids
        // with 3 friends among them logs 2. Nothing is refused, so the kept list may be empty.
        for (const std::string& id : ids) {
            if (friends.count(id)) kept.push_back(id);
        }
        if (kept.size() != ids.size()) logf("%s: %zu ids that are not friends left out", path, ids.size() - kept.size());
        return kept;
    };

    // Needs a "requestId", which /accept_request_gift treats as optional. The Answer is unnamed
    // because success carries nothing but the status.
    post("/ask_gift_request", [this, player, onlyFriends](const JsonValue& body, Answer&) {
        const PlayerRecord self = player(body);
        const std::string requestId = requireText(body, "requestId", MAX_TEXT_BYTES);
        const auto recipients = onlyFriends(self, readIdList(body, "recipients"), "/ask_gift_request");
        _store.addLifeMessages(LifeMessageKind::REQUEST, self.fbId, recipients, requestId);
    });

    post("/get_friend_request", [this, player](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        answer.add("help_gifts",
                   friendInfos(answer, _store.pendingLifeMessages(LifeMessageKind::GIFT, self.fbId, true)));
        answer.add("request_gifts",
                   friendInfos(answer, _store.pendingLifeMessages(LifeMessageKind::REQUEST, self.fbId)));
    });

    // The player sent lives: each friend gets a gift, and their requests to
    // the player are served.
    post("/accept_request_gift", [this, player, onlyFriends](const JsonValue& body, Answer& answer) {
        const PlayerRecord self = player(body);
        const auto friends = onlyFriends(self, readIdList(body, "fromFriends"), "/accept_request_gift");
        const std::string requestId = optionalText(body, "requestId", MAX_TEXT_BYTES);
        // The gifts are added before the requests are served, so if adding them throws, the
        // friends' requests are still pending and the player can try again.
        _store.addLifeMessages(LifeMessageKind::GIFT, self.fbId, friends, requestId);
        _store.serveLifeMessages(LifeMessageKind::REQUEST, self.fbId, friends);
        JsonValue list(rapidjson::kArrayType);
        // Names the friends that were kept, so the game can tell which of the ids it sent took
        // part.
        for (const std::string& id : friends) list.PushBack(answer.text(id), answer.allocator());
        answer.add("friends", std::move(list));
    });

    post("/mark_received_gift", [this, player](const JsonValue& body, Answer&) {
        const PlayerRecord self = player(body);
        // Only the gifts the player has been shown: one that came after the
        // last list waits for the next.
        _store.serveLifeMessages(LifeMessageKind::GIFT, self.fbId, std::nullopt, true);
    });

    // Needs no player, so it works before a login. It gives out a link only when both a readable
    // version and the package are there, the same two files the GET paths below serve.
    post("/lastest_link", [this](const JsonValue& body, Answer& answer) {
        optionalText(body, "fbAppId", MAX_TEXT_BYTES);
        if (_settings.assetsDir.empty()) throw Refusal{404, "no asset package is published"};
        const std::filesystem::path dir(_settings.assetsDir);
        std::error_code error;
        if (!readSmallFile(dir / "version") || !std::filesystem::is_regular_file(dir / "package.zip", error)) {
            throw Refusal{404, "no asset package is published"};
        }
        // Without a configured public address the link names the host the game
        // reached this server by.
        const std::string base = !_settings.publicUrl.empty() ? _settings.publicUrl
                                 : !requestHost.empty()       ? "http://" + requestHost
                                                              : std::string();
        if (base.empty()) throw Refusal{404, "no public address is known for the asset package"};
        // The path is appended as it is, so the configured public address must include its scheme
        // and have no trailing slash.
        answer.add("link", answer.text(base + "/asset_package"));
    });

    // The stand-in players' pictures, where the game's picture base URL
    // points by default: "/pictures/<id>/picture?width=W&height=H", drawn for
    // every player of the profiles (and their friends). Ids are letters,
    // digits and "_" only; anything else, or an unknown player, is 404.
    _http->Get(R"(/pictures/([A-Za-z0-9_]{1,128})/picture)", [this](const httplib::Request& req,
                                                                     httplib::Response& res) {
        const std::string id = req.matches[1];
        // Checked before any drawing, so unknown ids cost no picture work.
        if (!_identity.knowsPlayer(id)) {
            res.status = 404;
            res.set_content("no such player\n", "text/plain");
            return;
        }
        // Falls back to 100 for a parameter that is missing, empty, longer than six digits or not
        // all digits: "80px" gives 100 and "250" gives 250. With at most 999999 left, std::stoi
        // cannot throw.
        const auto side = [&req](const char* key) {
            constexpr int DEFAULT_SIDE = 100;
            if (!req.has_param(key)) return DEFAULT_SIDE;
            const std::string text = req.get_param_value(key);
            if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
                return DEFAULT_SIDE;
            }
            return std::stoi(text);
        };
        const std::string picture = makePicture(id, side("width"), side("height"));
        // An empty string is how makePicture reports failure here; it becomes a 500 in plain text,
        // since this path does not speak JSON.
        if (picture.empty()) {
            res.status = 500;
            res.set_content("the picture cannot be drawn\n", "text/plain");
            return;
        }
        res.set_content(picture, "image/jpeg");
    });

    // The updater's version file and package (plain GETs, not JSON).
    _http->Get("/asset_version", [this](const httplib::Request&, httplib::Response& res) {
        // An empty assetsDir means nothing is published. Without this test the path would be just
        // "version", looked up in the working directory.
        const auto version = _settings.assetsDir.empty()
                                 ? std::nullopt
                                 : readSmallFile(std::filesystem::path(_settings.assetsDir) / "version");
        if (!version) {
            res.status = 404;
            res.set_content("no asset package is published\n", "text/plain");
            return;
        }
        // readSmallFile has trimmed the text, so the reply always ends in exactly one newline,
        // whatever the file had.
        res.set_content(*version + "\n", "text/plain");
    });
    _http->Get("/asset_package", [this](const httplib::Request&, httplib::Response& res) {
        const std::filesystem::path file = std::filesystem::path(_settings.assetsDir) / "package.zip";
        std::error_code error;
        // The test for an empty directory matters here too: without it a "package.zip" in the
        // working directory would be served.
        if (_settings.assetsDir.empty() || !std::filesystem::is_regular_file(file, error)) {
            res.status = 404;
            res.set_content("no asset package is published\n", "text/plain");
            return;
        }
        const auto size = std::filesystem::file_size(file, error);
        // Shared with the content provider below, because the library calls that after this
        // handler has returned; a local stream would be gone by then.
        auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (error || !*stream) {
            res.status = 500;
            res.set_content("the asset package cannot be read\n", "text/plain");
            return;
        }
        // The size announced here is fixed before the first byte goes out. The library then calls
        // the provider repeatedly, each time with the offset reached and the length still wanted.
        res.set_content_provider(static_cast<size_t>(size), "application/zip",
                                 [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     // Seeks on every call, so each piece depends only on the
                                     // offset asked for and not on where the last read ended.
                                     stream->seekg(static_cast<std::streamoff>(offset));
                                     // Sends at most 64 KiB a call, so memory use does not grow
                                     // with the package: 150000 bytes go out as 65536, 65536 and
                                     // 18928.
                                     stream->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                                     const auto got = stream->gcount();
                                     // Nothing read although bytes are still due, as when the file
                                     // has shrunk, ends the transfer; returning true would have
                                     // the library ask for the same offset again.
                                     if (got <= 0) return false;
                                     sink.write(buffer, static_cast<size_t>(got));
                                     return true;
                                 });
    });
}

} // namespace pocko::server
