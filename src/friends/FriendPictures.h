#pragma once
// Friends' pictures in the friends' tables and pickers. Every row asks here
// for a node showing one friend's picture; what makes it is a hook, so the
// picture downloads can be plugged in without the tables knowing them. Until
// a maker is installed every row shows the packaged placeholder.
#include <functional>
#include <string>

namespace stage {
class Node;
}

class FriendPictures {
public:
    static constexpr const char* PLACEHOLDER = "raws/avatar_notify.png";

    // What a row asks for: `fileId` names the cached picture (a Facebook id
    // or a friend's uid), `url` is the address to fetch it from ("" means the
    // Facebook picture of `fileId`), `pixels` the square size in pixels.
    struct Request {
        std::string fileId;
        std::string url;
        float pixels = 0.f;
    };
    // Makes the picture node, autoreleased; null falls back to the placeholder.
    using Factory = std::function<stage::Node*(const Request& request)>;

    // Null restores the placeholder-only default.
    static void setFactory(Factory factory);
    // The node for `request`: the installed maker's, else the placeholder
    // (an empty node when even that picture is missing). Never null.
    static stage::Node* create(const Request& request);
    // The placeholder's height in pixels (its points times the content
    // scale): the size the rows ask pictures in. 0 when it is missing.
    static float getPlaceholderPixels();
};
