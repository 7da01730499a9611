/*
 * Runs a friend list that is loaded in pages. showDialog starts the first load,
 * loadNextFriendsPage asks the host, and the answer arrives as a notification that is held until a
 * scheduled callback handles it. _loading lets one request out at a time, and _nextPageId carries
 * the cursor from one answer to the next request. A good page moves the cursor and goes to the
 * table; an error or an unreadable page leaves the cursor alone, so the same page can be asked for
 * again.
 */
#include "friends/FriendPickerPopup.h"

#include <rapidjson/document.h>

#include "data/JsonUtils.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefString.h"
#include "engine/ui/Label.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/InvitedFriend.h"
#include "ui/LoadingItem.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const Vec2 TABLE_PLACE(30.f, 78.f);
const char* const PAGE_ANSWER_KEY = "FriendPickerPopup.pageAnswer";

} // namespace

FriendPickerPopup::~FriendPickerPopup()
{
    // The observer's callback captures this, so it must not outlive the popup. The release below
    // covers an answer still waiting for its scheduled callback.
    NotificationCenter::getInstance()->removeAllObservers(this);
    STAGE_SAFE_RELEASE_NULL(_pageAnswer);
}

void FriendPickerPopup::createBackgroundPopup()
{
    // The board comes first: its size places the spinner and the information line, and its node
    // holds all that is added below.
    createBoard(BOARD);
    const Size board = _background->getContentSize();
    createTitle();

    _table = SendRequestTable::create(Size(TABLE_WIDTH, TABLE_HEIGHT));
    if (_table) {
        _table->setPosition(TABLE_PLACE);
        _table->setPopupType(getPickerType());
        _table->setDelegate(this);
        _background->addChild(_table, 3);
    }
    _spinner = LoadingItem::create();
    if (_spinner) {
        _spinner->setPosition(Vec2(board.width * 0.5f, board.height * 0.5f));
        _background->addChild(_spinner, 6);
    }
    _infoLabel = Label::createWithTTF("", INFO_FONT, INFO_FONT_SIZE, Size(board.width * 0.8f, 40.f),
                                      TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (_infoLabel) {
        _infoLabel->setColor(Color3B::RED);
        _infoLabel->setPosition(Vec2(board.width * 0.5f, board.height * 0.7f));
        _infoLabel->setVisible(false);
        _background->addChild(_infoLabel, 6);
    }
}

void FriendPickerPopup::showDialog(Ref* sender)
{
    // Reopening with friends already listed loads nothing here. If the list is empty after the
    // last page, startExtraLoading still runs but loadNextFriendsPage returns at once.
    if (!_showing && !_loading && _table && _table->getAllFriends().empty()) {
        startExtraLoading();
        loadNextFriendsPage();
    }
    BasePopup::showDialog(sender);
}

void FriendPickerPopup::loadNextFriendsPage()
{
    if (_loading || !_nextPageId) return;
    if (!jni_callIsNetworkAvailable()) {
        // No request went out, so _loading stays false and the cursor keeps its page for another
        // try. This answer is made here and handled at once, without the scheduled step.
        onGetInvitableFriendListFinished(SocialMessage::create(SOCIAL_MESSAGE_NO_NETWORK, nullptr));
        return;
    }
    // The flag and the observer are set before the host is called, so even an immediate answer
    // finds them in place.
    _loading = true;
    if (_infoLabel) _infoLabel->setVisible(false);
    if (_spinner) _spinner->start();
    NotificationCenter::getInstance()->addObserver(this, GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE,
                                                   [this](Ref* message) { runActionOnGetInvitableFriendListFinished(message); });
    jni_callGetAllFriends(_nextPageId->c_str(), getPageSize());
}

void FriendPickerPopup::tableDidScrollToBottom()
{
    if (_nextPageId) loadNextFriendsPage();
}

void FriendPickerPopup::runActionOnGetInvitableFriendListFinished(Ref* message)
{
    _loading = false;
    // The observer serves a single answer; loadNextFriendsPage adds a new one with each request.
    NotificationCenter::getInstance()->removeObserver(this, GET_INVITE_FRIEND_LIST_SUCCESS_MESSAGE);
    // Kept past this callback because the handling is scheduled. A message of another type is
    // stored as null, and the handler then only stops the spinner and hides the information line.
    stage::assignRetained(_pageAnswer, dynamic_cast<SocialMessage*>(message));
    scheduleOnce(
        [this](float) {
            // The member is cleared before the handling, so ownership passes to the local pointer
            // and the destructor cannot release the same answer again.
            SocialMessage* answer = _pageAnswer;
            _pageAnswer = nullptr;
            onGetInvitableFriendListFinished(answer);
            if (answer) answer->release();
        },
        0.f, PAGE_ANSWER_KEY);
}

void FriendPickerPopup::showInfo(const char* text)
{
    if (!_infoLabel) return;
    _infoLabel->setString(text);
    _infoLabel->setVisible(true);
}

std::string FriendPickerPopup::getInfoText() const
{
    return _infoLabel && _infoLabel->isVisible() ? _infoLabel->getString() : std::string();
}

void FriendPickerPopup::onGetInvitableFriendListFinished(Ref* object)
{
    if (_spinner) _spinner->stop();
    if (_infoLabel) _infoLabel->setVisible(false);
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message) return;
    const bool empty = !_table || _table->getAllFriends().empty();
    switch (message->getMessageType()) {
    case SOCIAL_MESSAGE_ERROR:
        if (empty) showInfo(ERROR_TEXT);
        break;
    case SOCIAL_MESSAGE_NO_NETWORK:
        if (empty) showInfo(NO_NETWORK_TEXT);
        break;
    case SOCIAL_MESSAGE_SUCCESS: {
        auto* text = dynamic_cast<RefString*>(message->getMessageContent());
        rapidjson::Document page;
        // A dropped page leaves the switch before the cursor changes, so the next pull asks for it
        // again.
        if (!text || !JsonUtils::stringToJson(text->getString(), page) || !page.IsObject()) {
            STAGE_LOG_WARN("FriendPickerPopup: a friend page that is no JSON object was dropped");
            break;
        }
        const std::string next = JsonUtils::getNextPageID(page);
        // A next id of "abc" is stored and sent with the next request; an empty one clears the
        // cursor, after which loadNextFriendsPage returns at once.
        if (next.empty()) _nextPageId.reset();
        else _nextPageId = next;
        if (_table) _table->dataChanged(JsonUtils::getInviteFriendResult(page));
        break;
    }
    default:
        break;
    }
}
