/*
 * Fills the ask-for-lives picker with the friends who play and trims it after a request. The
 * server's list is asked for in startExtraLoading and comes back as a notification to
 * onGetFriendListSuccess, which puts the players at the head of the table. A confirmed request
 * arrives the same way and makes the table drop its checked friends.
 */
#include "friends/SendRequestPopup.h"

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefString.h"
#include "engine/ui/Label.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/InvitedFriend.h"
#include "social/SocialAdapter.h"
#include "ui/LoadingItem.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

constexpr float TITLE_BELOW_TOP = 10.f;

} // namespace

SendRequestPopup* SendRequestPopup::create()
{
    UiFactory::loadSheet(SHEET);
    UiFactory::loadSheet("popup_reuse.plist");
    return initialised(new SendRequestPopup());
}

void SendRequestPopup::createTitle()
{
    Label* title = Label::createWithBMFont(TITLE_FONT, TITLE);
    if (!title) return;
    const Size board = _background->getContentSize();
    // Anchored by its lower edge 10 below the board's top, so the text rises past the edge: on a
    // board 300 high it starts at 290.
    title->setAnchorPoint(Vec2(0.5f, 0.f));
    title->setPosition(Vec2(board.width * 0.5f, board.height - TITLE_BELOW_TOP));
    _background->addChild(title, 4);
}

void SendRequestPopup::setListeners()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, MESSAGE_SHOW_POPUP_SEND_REQUEST, [this](Ref*) {
        // showDialog toggles, so a message that comes while the popup is open must be ignored or
        // it would close it.
        if (!_showing) showDialog(this);
    });
    center->addObserver(this, FRIEND_LIST_SUCCESS_MESSAGE, [this](Ref* message) { onGetFriendListSuccess(message); });
    center->addObserver(this, FACEBOOK_SUBMIT_FRIEND_REQUEST_MESSAGE,
                        [this](Ref* message) { onSendRequestSuccess(message); });
}

void SendRequestPopup::startExtraLoading()
{
    SocialAdapter::getInstance()->getFriendList();
}

void SendRequestPopup::onGetFriendListSuccess(Ref* object)
{
    // Stopped before the answer is examined, so a failure ends the waiting too.
    if (_spinner) _spinner->stop();
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message) return;
    if (message->getMessageType() != SOCIAL_MESSAGE_SUCCESS) {
        auto* text = dynamic_cast<RefString*>(message->getMessageContent());
        STAGE_LOG_WARN("SendRequestPopup: the friends who play were not listed (%s)", text ? text->getCString() : "");
        return;
    }
    Vector<InvitedFriend*> players;
    if (auto* list = dynamic_cast<RefArray*>(message->getMessageContent())) {
        for (Ref* entry : *list) {
            // Counts accepted players, so entries of another type use up no place. With 12 players
            // in the list, the first ten are kept and the loop ends at the eleventh.
            if (players.size() >= static_cast<std::size_t>(MAX_SERVER_FRIENDS)) break;
            if (auto* player = dynamic_cast<InvitedFriend*>(entry)) players.pushBack(player);
        }
    }
    if (_table) _table->dataChanged2(players);
}

void SendRequestPopup::onSendRequestSuccess(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    // After a failure nothing is removed, so the checked friends are still there to be asked
    // again.
    if (!message || message->getMessageType() != SOCIAL_MESSAGE_SUCCESS) return;
    // The answer's content is not read; the table finds the friends by their check marks.
    if (_table) _table->removeCheckedFriends();
}
