#include "friends/FriendsFeatures.h"

#include <string>

#include "engine/core/Geometry.h"
#include "friends/FriendPictures.h"
#include "game/GameCompleteDialogv2.h"
#include "map/NoLifePopup.h"
#include "social/FileDownload.h"
#include "social/SocialAdapter.h"
#include "ui/MobileUtils.h"

namespace FriendsFeatures {

void install()
{
    // Friends' pictures are downloaded (once, then read from the cache).
    FriendPictures::setFactory([](const FriendPictures::Request& request) -> stage::Node* {
        const stage::Size size(request.pixels, request.pixels);
        const std::string url = request.url.empty() ? MobileUtils::getAvatarUrl(request.fileId, size) : request.url;
        FileDownload* picture = FileDownload::create(FriendPictures::PLACEHOLDER, request.fileId, url, size);
        if (picture) picture->display();
        return picture;
    });
    NoLifePopup::setAskFriendsHandler([] { SocialAdapter::getInstance()->openAskFriendDialog(); });
    // Only a player with a Facebook id is asked about; the others see the
    // table's login prompt.
    GameCompleteDialogv2::setFriendScoresRequester([](int level) {
        SocialAdapter* adapter = SocialAdapter::getInstance();
        if (adapter->checkHasFBID()) adapter->getFriendByLevelId(level);
    });
}

} // namespace FriendsFeatures
