#include "friends/FriendsFeatures.h"

#include "game/GameCompleteDialogv2.h"
#include "map/NoLifePopup.h"
#include "social/SocialAdapter.h"

namespace FriendsFeatures {

void install()
{
    NoLifePopup::setAskFriendsHandler([] { SocialAdapter::getInstance()->openAskFriendDialog(); });
    // Only a player with a Facebook id is asked about; the others see the
    // table's login prompt.
    GameCompleteDialogv2::setFriendScoresRequester([](int level) {
        SocialAdapter* adapter = SocialAdapter::getInstance();
        if (adapter->checkHasFBID()) adapter->getFriendByLevelId(level);
    });
}

} // namespace FriendsFeatures
