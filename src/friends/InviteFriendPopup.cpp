/*
 * Runs the invitation picker from the host's answer to the closing of the popup. A successful
 * answer is unpacked into ids, handled on the next frame, and then used to take those friends off
 * the table and to set _invited. closeDialog reads that flag to decide whether to announce the
 * success, so the announcement waits until the player closes the popup.
 */
#include "friends/InviteFriendPopup.h"

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefString.h"
#include "engine/scene/Sprite.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const char* const INVITED_KEY = "InviteFriendPopup.invited";

} // namespace

InviteFriendPopup* InviteFriendPopup::create()
{
    UiFactory::loadSheet(SHEET);
    UiFactory::loadSheet("popup_reuse.plist");
    return initialised(new InviteFriendPopup());
}

void InviteFriendPopup::createTitle()
{
    Sprite* title = UiFactory::createSprite(TITLE_IMAGE);
    if (!title) return;
    const Size board = _background->getContentSize();
    title->setAnchorPoint(Vec2(0.5f, 1.f));
    // The title's top edge meets the board's top edge, centred across it.
    title->setPosition(Vec2(board.width * 0.5f, board.height));
    _background->addChild(title, 4);
}

void InviteFriendPopup::setListeners()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, MESSAGE_SHOW_POPUP_INVITE_FRIEND, [this](Ref*) {
        // showDialog toggles, so without this test a second message would close an open popup.
        if (!_showing) showDialog(this);
    });
    center->addObserver(this, FACEBOOK_INVITE_FRIEND_RESPONSE_MESSAGE,
                        [this](Ref* message) { runActionInviteFriendSuccess(message); });
}

void InviteFriendPopup::runActionInviteFriendSuccess(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message || message->getMessageType() != SOCIAL_MESSAGE_SUCCESS) return;
    std::vector<std::string> ids;
    if (auto* list = dynamic_cast<RefArray*>(message->getMessageContent())) {
        // Entries that are not strings, or are empty, are dropped; a list of nothing else counts
        // as nobody invited.
        for (Ref* entry : *list)
            if (auto* id = dynamic_cast<RefString*>(entry); id && !id->getString().empty()) ids.push_back(id->getString());
    }
    // The lambda keeps its own copy of the ids, because the local vector is gone by the time it
    // runs.
    scheduleOnce([this, ids](float) { onInviteFriendSuccess(ids); }, 0.f, INVITED_KEY);
}

void InviteFriendPopup::onInviteFriendSuccess(const std::vector<std::string>& invitedIds)
{
    // A cancelled or empty dialog invited nobody: nothing leaves the list and
    // nothing is earned.
    if (invitedIds.empty()) {
        STAGE_LOG_INFO("InviteFriendPopup: the invitation reached nobody");
        return;
    }
    if (_table) _table->removeData(invitedIds);
    _invited = true;
}

void InviteFriendPopup::closeDialog(Ref* sender)
{
    // The base class closes first, so listeners to the success message run after that call.
    FriendPickerPopup::closeDialog(sender);
    if (_invited) NotificationCenter::getInstance()->postNotification(FACEBOOK_INVITE_FRIEND_SUCCESS_MESSAGE);
}
