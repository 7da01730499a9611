/*
 * Loads player profiles from JSON and answers identity questions from memory. load() reads the
 * file and hands its text to parse(), which works in two passes: the first checks each entry and
 * collects the friends it lists, the second makes friendships mutual and fills in names and
 * pictures. The lookups then read the finished tables without changing them. _byId holds positions
 * in _profiles, so the two must stay in step.
 */
#include "ProfilesFile.h"

#include <fstream>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <set>
#include <sstream>

#include "ServerLog.h"
#include "TokenHash.h"

namespace pocko::server {

namespace {

// The desktop host's own defaults for its stand-in account.
constexpr const char* HOST_DEFAULT_ID = "100000000000001";
constexpr const char* HOST_DEFAULT_NAME = "Desktop Player";
constexpr const char* HOST_DEFAULT_EMAIL = "player@desktop.invalid";
constexpr const char* HOST_DEFAULT_TOKEN = "desktop-access-token";
constexpr const char* HOST_DEFAULT_APP_ID = "000000000000000";
// A profiles file is a short list; anything larger is not one.
constexpr std::streamoff MAX_FILE_BYTES = 16 << 20;

// Keys of the host's "facebook" section that are about the host's own
// behaviour, not the account: accepted and ignored.
const std::set<std::string> HOST_ONLY_KEYS = {"logged_in", "login_succeeds", "login_frames", "page_frames"};

// A missing key falls back silently, a value of the wrong type falls back with a log line, and an
// empty string is returned as given. The explicit length keeps text after an embedded NUL.
std::string stringMember(const rapidjson::Value& object, const char* key, const std::string& fallback,
                         const std::string& where) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return fallback;
    if (!found->value.IsString()) {
        logf("profiles %s: \"%s\" should be a string; keeping the default", where.c_str(), key);
        return fallback;
    }
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

} // namespace

std::unique_ptr<ProfilesFile> ProfilesFile::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the profiles file '" + path + "'";
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    // Checked before reading, so an oversized file is never brought into memory; exactly 16 MiB
    // still passes.
    if (in.tellg() > MAX_FILE_BYTES) {
        error = "the profiles file '" + path + "' is over 16 MiB";
        return nullptr;
    }
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

std::unique_ptr<ProfilesFile> ProfilesFile::parse(const std::string& text, const std::string& source,
                                                  std::string& error) {
    rapidjson::Document document;
    // The iterative parser keeps its own stack, so deep nesting cannot exhaust the call stack.
    // Encoding validation turns malformed UTF-8 into a parse error here rather than letting it
    // into names and ids.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (document.HasParseError()) {
        error = "the profiles file '" + source + "' is not JSON: " + rapidjson::GetParseError_En(document.GetParseError()) +
                " at byte " + std::to_string(document.GetErrorOffset());
        return nullptr;
    }
    const rapidjson::Value* list = nullptr;
    if (document.IsObject()) {
        auto found = document.FindMember("profiles");
        if (found != document.MemberEnd() && found->value.IsArray()) list = &found->value;
    }
    if (!list) {
        error = "the profiles file '" + source + "' must be an object with a \"profiles\" list";
        return nullptr;
    }

    auto file = std::unique_ptr<ProfilesFile>(new ProfilesFile());
    // One salt serves every profile: verifyToken hashes a presented token once and compares it
    // with all of them, and equal tokens in the file show up as equal hashes.
    file->_salt = makeSalt();
    std::set<std::string> emails;
    std::set<std::string> tokenHashes;
    std::map<std::string, std::vector<FriendRef>> listed;
    // A bad entry is skipped without failing the load, so an empty list, or one with no usable
    // entry, still yields a provider with no profiles.
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        const std::string where = source + " profiles[" + std::to_string(i) + "]";
        const rapidjson::Value* entry = &(*list)[i];
        if (entry->IsObject()) {
            auto facebook = entry->FindMember("facebook");
            // From here the entry is the inner section, so the object check below covers both
            // shapes, including a "facebook" key that holds something else.
            if (facebook != entry->MemberEnd()) entry = &facebook->value;
        }
        if (!entry->IsObject()) {
            logf("profiles %s: not an object; left out", where.c_str());
            continue;
        }
        Profile profile;
        profile.identity.fbId = stringMember(*entry, "id", HOST_DEFAULT_ID, where);
        profile.identity.name = stringMember(*entry, "name", HOST_DEFAULT_NAME, where);
        profile.identity.email = stringMember(*entry, "email", HOST_DEFAULT_EMAIL, where);
        profile.identity.avatar = stringMember(*entry, "picture", "", where);
        profile.appId = stringMember(*entry, "app_id", HOST_DEFAULT_APP_ID, where);
        const std::string token = stringMember(*entry, "token", HOST_DEFAULT_TOKEN, where);
        for (auto member = entry->MemberBegin(); member != entry->MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            static const std::set<std::string> known = {"id", "name", "email", "picture", "app_id", "token", "friends"};
            if (!known.count(key) && !HOST_ONLY_KEYS.count(key)) {
                logf("profiles %s: unknown key \"%s\" ignored", where.c_str(), key.c_str());
            }
        }
        // Absent keys have already taken the defaults, so only values written as empty strings
        // fail here.
        if (profile.identity.fbId.empty() || profile.identity.email.empty() || token.empty()) {
            logf("profiles %s: needs a non-empty id, e-mail and token; left out", where.c_str());
            continue;
        }
        profile.tokenHash = hashToken(file->_salt, token);
        // Defaults count as well: of two entries that both leave out "token", the second is
        // dropped because it shares the first one's default token.
        if (file->_byId.count(profile.identity.fbId) || emails.count(profile.identity.email) ||
            tokenHashes.count(profile.tokenHash)) {
            logf("profiles %s: id, e-mail or token already used by an earlier profile; left out", where.c_str());
            continue;
        }
        // Read only once the profile is accepted, so a rejected duplicate cannot add its friends
        // to the earlier profile with the same id.
        auto friends = entry->FindMember("friends");
        if (friends != entry->MemberEnd()) {
            if (!friends->value.IsArray()) {
                logf("profiles %s: \"friends\" should be a list; no friends", where.c_str());
            } else {
                for (rapidjson::SizeType f = 0; f < friends->value.Size(); ++f) {
                    const rapidjson::Value& item = friends->value[f];
                    const std::string at = where + ".friends[" + std::to_string(f) + "]";
                    if (!item.IsObject()) {
                        logf("profiles %s: not an object; left out", at.c_str());
                        continue;
                    }
                    FriendRef ref{stringMember(item, "id", "", at), stringMember(item, "name", "", at),
                                  stringMember(item, "picture", "", at)};
                    if (ref.fbId.empty() || ref.fbId == profile.identity.fbId) {
                        logf("profiles %s: no usable \"id\"; left out", at.c_str());
                        continue;
                    }
                    listed[profile.identity.fbId].push_back(ref);
                }
            }
        }
        emails.insert(profile.identity.email);
        tokenHashes.insert(profile.tokenHash);
        // The index is taken before push_back, when the size equals the position the profile is
        // about to get, and before the move empties its id.
        file->_byId[profile.identity.fbId] = file->_profiles.size();
        file->_profiles.push_back(std::move(profile));
    }

    // Friendship goes both ways; names and pictures come from the friend's
    // own profile where there is one.
    std::map<std::string, std::map<std::string, FriendRef>> friendsById;
    for (const auto& [owner, refs] : listed) {
        if (!file->_byId.count(owner)) continue;
        for (const FriendRef& ref : refs) {
            // Both directions are recorded: if 1 lists 7, then 7 appears under 1 and 1 under 7.
            // emplace keeps the first entry for a pair, so repeated or mutual listings do not
            // produce a friend twice.
            friendsById[owner].emplace(ref.fbId, ref);
            const Identity& self = file->_profiles[file->_byId[owner]].identity;
            friendsById[ref.fbId].emplace(owner, FriendRef{self.fbId, self.name, self.avatar});
        }
    }
    for (Profile& profile : file->_profiles) {
        // A profile without friends gets an empty map here and keeps an empty list. Friends come
        // out in text order of their ids, so "10" precedes "7". One without a profile keeps the
        // name and picture from the listing.
        for (auto& [id, ref] : friendsById[profile.identity.fbId]) {
            auto known = file->_byId.find(id);
            if (known != file->_byId.end()) {
                const Identity& other = file->_profiles[known->second].identity;
                ref.name = other.name;
                ref.avatar = other.avatar;
            }
            profile.friends.push_back(ref);
        }
    }
    return file;
}

// Tokens are unique among the profiles, so the first match decides and a wrong application ends
// the search. A profile accepts every application only when its "app_id" is written as an empty
// string; leaving the key out ties it to the default one.
std::optional<Identity> ProfilesFile::verifyToken(const std::string& token, const std::string& appId) const {
    if (token.empty()) return std::nullopt;
    const std::string hash = hashToken(_salt, token);
    for (const Profile& profile : _profiles) {
        if (sameHash(profile.tokenHash, hash)) {
            // A token is issued to one application; another's is refused.
            if (!profile.appId.empty() && profile.appId != appId) return std::nullopt;
            return profile.identity;
        }
    }
    return std::nullopt;
}

std::vector<FriendRef> ProfilesFile::friendsOf(const std::string& fbId) const {
    auto found = _byId.find(fbId);
    if (found == _byId.end()) return {};
    return _profiles[found->second].friends;
}

// Also true for someone who appears only as a friend, because friendsOf can return players who
// have no profile of their own.
bool ProfilesFile::knowsPlayer(const std::string& fbId) const {
    if (_byId.count(fbId)) return true;
    for (const Profile& profile : _profiles) {
        for (const FriendRef& ref : profile.friends) {
            if (ref.fbId == fbId) return true;
        }
    }
    return false;
}

} // namespace pocko::server
