#pragma once
// The identity provider of a server without Facebook: a JSON file of player
// profiles, each shaped like the "facebook" section of the desktop host's
// settings (so a host's settings file, or its "facebook" section, can be
// listed as one profile):
//
//   {"profiles": [
//     {"id": "100000000000001", "name": "Ann", "email": "ann@example.org",
//      "token": "ann-token", "app_id": "000000000000000", "picture": "",
//      "friends": [{"id": "7", "name": "Mia", "picture": ""}]},
//     {"facebook": {...}}                          a whole host settings file
//   ]}
//
// Keys left out take the desktop host's defaults, so the file and the host
// describe the same account. Friendship goes both ways: a profile listing
// another makes each the other's friend. Tokens are hashed at load with a
// salt of this process and their text is not kept.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IdentityProvider.h"

namespace pocko::server {

class ProfilesFile : public IdentityProvider {
public:
    // Null with the reason in `error` when the file cannot be read or is not
    // a profiles document. Entries that cannot be used are logged and left out.
    static std::unique_ptr<ProfilesFile> load(const std::string& path, std::string& error);
    static std::unique_ptr<ProfilesFile> parse(const std::string& text, const std::string& source,
                                               std::string& error);

    std::optional<Identity> verifyToken(const std::string& token, const std::string& appId) const override;
    std::vector<FriendRef> friendsOf(const std::string& fbId) const override;
    bool knowsPlayer(const std::string& fbId) const override;
    size_t size() const { return _profiles.size(); }

private:
    struct Profile {
        Identity identity;
        std::string appId;
        std::string tokenHash;
        std::vector<FriendRef> friends;
    };

    std::string _salt;
    std::vector<Profile> _profiles;
    std::map<std::string, size_t> _byId;
};

} // namespace pocko::server
