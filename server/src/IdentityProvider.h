#pragma once
// Who a player is. The server never decides this itself: it hands the access
// token the game sent to a provider and takes the identity and the friend
// list it answers. The profiles file stands in for Facebook here; a
// deployment puts a provider that checks the token with Facebook behind the
// same interface.
#include <optional>
#include <string>
#include <vector>

namespace pocko::server {

struct Identity {
    std::string fbId;
    std::string name;
    std::string email;
    std::string avatar;
};

struct FriendRef {
    std::string fbId;
    std::string name;
    std::string avatar;
};

class IdentityProvider {
public:
    virtual ~IdentityProvider() = default;
    // The identity behind a token for this application, or none when the
    // token is not accepted. Called from many request threads at once.
    virtual std::optional<Identity> verifyToken(const std::string& token, const std::string& appId) const = 0;
    // The player's friends; empty for an unknown id.
    virtual std::vector<FriendRef> friendsOf(const std::string& fbId) const = 0;
    // Whether the id is a player this provider knows (or a friend of one),
    // so the server may serve a picture for it.
    virtual bool knowsPlayer(const std::string& fbId) const = 0;
};

} // namespace pocko::server
