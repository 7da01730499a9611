/*
 * Builds the two tabs of the messages popup and routes the server's answers to their tables.
 * Opening it sends a request, whose answer arrives as a notification and fills both tables. A
 * later answer about sent lives removes the served friends from the request table and sets
 * _livesSent, which closeDialog turns into a success message. Answers about received gifts go
 * straight to the help table. Both panels exist all the time, and switchTab only changes which one
 * is visible and active.
 */
#include "friends/NotifyPopup.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefDictionary.h"
#include "engine/core/RefString.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "friends/FriendHelpTable.h"
#include "friends/FriendRequestTable.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/SocialAdapter.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const Vec2 PANEL_PLACE(110.f, 65.f);
const Vec2 TABLE_PLACE(20.f, 20.f);
const Vec2 HELP_TAB_PLACE(260.f, 220.f);
const Vec2 REQUEST_TAB_PLACE(95.f, 225.f);
constexpr float TITLE_BELOW_TOP = 20.f;

// A panel: its picture (an empty node of the table's size when missing),
// anchored at its lower-left corner.
Node* makePanel(const char* frame)
{
    Node* panel = UiFactory::createSprite(frame);
    if (!panel) {
        panel = Node::create();
        // The size leaves room around the table: 350 + 40 by 180 + 60 gives 390 by 240. With the
        // table at (20, 20) that is 20 free on the left, right and below, and 40 above for the
        // tab.
        panel->setContentSize(Size(NotifyPopup::TABLE_WIDTH + 40.f, NotifyPopup::TABLE_HEIGHT + 60.f));
    }
    panel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    panel->setPosition(PANEL_PLACE);
    // Lets a fade of the panel reach the table and tab inside it.
    panel->setCascadeOpacityEnabled(true);
    return panel;
}

// Gives an empty list when there is no dictionary, when the key is absent or when its value is not
// an array, so callers need no checks of their own.
Vector<Ref*> listOf(RefDictionary* lists, const char* key)
{
    Vector<Ref*> out;
    if (auto* array = lists ? dynamic_cast<RefArray*>(lists->objectForKey(key)) : nullptr) {
        for (Ref* entry : *array) out.pushBack(entry);
    }
    return out;
}

} // namespace

NotifyPopup* NotifyPopup::create()
{
    UiFactory::loadSheet(SHEET);
    UiFactory::loadSheet("popup_reuse.plist");
    return initialised(new NotifyPopup());
}

NotifyPopup::~NotifyPopup()
{
    // The observers capture this object, so they must go before it does; a later notification
    // would otherwise call into a destroyed popup.
    NotificationCenter::getInstance()->removeAllObservers(this);
}

void NotifyPopup::createBackgroundPopup()
{
    createBoard(BOARD);
    const Size board = _background->getContentSize();
    if (Sprite* title = UiFactory::createSprite("notify_tittle.png")) {
        title->setAnchorPoint(Vec2(0.5f, 1.f));
        title->setPosition(Vec2(board.width * 0.5f, board.height - TITLE_BELOW_TOP));
        _background->addChild(title, 3);
    }

    // makePanel always returns a node, so the tables and tabs below can be added to the panels
    // without a check.
    _requestPanel = makePanel("content_request_bg.png");
    _requestPanel->setTag(REQUEST_PANEL_TAG);
    _background->addChild(_requestPanel, 4);
    _helpPanel = makePanel("content_help_bg.png");
    _helpPanel->setTag(HELP_PANEL_TAG);
    _background->addChild(_helpPanel, 4);

    // Each table is a child of its panel and so moves and hides with it. A table that could not be
    // created leaves its pointer null, which the other methods test for.
    _requestTable = FriendRequestTable::create(Size(TABLE_WIDTH, TABLE_HEIGHT));
    if (_requestTable) {
        _requestTable->setPosition(TABLE_PLACE);
        _requestPanel->addChild(_requestTable, 1);
    }
    _helpTable = FriendHelpTable::create(Size(TABLE_WIDTH, TABLE_HEIGHT));
    if (_helpTable) {
        _helpTable->setPosition(TABLE_PLACE);
        _helpPanel->addChild(_helpTable, 1);
    }

    // Each panel carries the tab that leads to the other one.
    if (MenuItemSprite* toHelp = UiFactory::createButton("friend_help_tab.png", [this](Ref* sender) {
            onTabClick(sender);
        })) {
        // The tag is how onTabClick learns which tab was asked for, so it must match the value
        // switchTab compares with.
        toHelp->setTag(HELP_TAB_TAG);
        toHelp->setPosition(HELP_TAB_PLACE);
        Menu* menu = Menu::create(toHelp);
        menu->setPosition(Vec2::ZERO);
        _requestPanel->addChild(menu, 2);
    }
    if (MenuItemSprite* toRequests = UiFactory::createButton("friend_request_tab.png", [this](Ref* sender) {
            onTabClick(sender);
        })) {
        toRequests->setTag(REQUEST_TAB_TAG);
        toRequests->setAnchorPoint(Vec2(1.f, 1.f));
        toRequests->setPosition(REQUEST_TAB_PLACE);
        Menu* menu = Menu::create(toRequests);
        menu->setPosition(Vec2::ZERO);
        _helpPanel->addChild(menu, 2);
    }
    // Comes last because it sets the state of panels and tables that must exist by then; the popup
    // starts on the request tab.
    switchTab(REQUEST_TAB_TAG);
}

void NotifyPopup::setListeners()
{
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(this, FACEBOOK_GET_FRIEND_REQUEST_MESSAGE,
                        [this](Ref* message) { onGetFriendRequestResponse(message); });
    center->addObserver(this, FACEBOOK_SEND_FRIEND_GIFT_MESSAGE,
                        [this](Ref* message) { onSendRequestGiftSuccess(message); });
    center->addObserver(this, FACEBOOK_MARK_GIFT_RECEIVED_MESSAGE,
                        [this](Ref* message) { onMarkGiftReceivedSuccess(message); });
}

void NotifyPopup::switchTab(int tag)
{
    // Any tag other than HELP_TAB_TAG selects the request tab, so one panel is always visible and
    // the other hidden.
    const bool help = tag == HELP_TAB_TAG;
    if (_requestPanel) _requestPanel->setVisible(!help);
    if (_helpPanel) _helpPanel->setVisible(help);
    if (_requestTable) {
        _requestTable->setVisible(!help);
        // The active flag goes along with visibility, so only the table on show is marked active.
        _requestTable->setIsActive(!help);
    }
    if (_helpTable) {
        _helpTable->setVisible(help);
        _helpTable->setIsActive(help);
    }
}

void NotifyPopup::onTabClick(Ref* sender)
{
    UiFactory::playClick();
    // One handler serves both tabs: the button's own tag names the tab to open.
    if (auto* item = dynamic_cast<Node*>(sender)) switchTab(item->getTag());
}

// The request goes out before the base call, while _showing still tells an opening call from a
// closing one.
void NotifyPopup::showDialog(Ref* sender)
{
    // The call toggles: a second one closes, and asks nothing.
    if (!_showing) SocialAdapter::getInstance()->getFriendRequest();
    BasePopup::showDialog(sender);
}

void NotifyPopup::closeDialog(Ref* sender)
{
    BasePopup::closeDialog(sender);
    // Posted after the base class has closed the popup, and only when the server has confirmed at
    // least one life sent.
    if (_livesSent) NotificationCenter::getInstance()->postNotification(FACEBOOK_HELP_FRIEND_SUCCESS_MESSAGE);
}

void NotifyPopup::refreshFriendTable(Ref* object)
{
    // An object that is not a dictionary gives two empty lists, so both tables are emptied rather
    // than left as they were.
    auto* lists = dynamic_cast<RefDictionary*>(object);
    if (_requestTable) {
        _requestTable->setFriends(listOf(lists, "request_gifts"));
        // refresh follows setFriends so that the rows are rebuilt from the new list.
        _requestTable->refresh();
    }
    if (_helpTable) {
        _helpTable->setFriends(listOf(lists, "help_gifts"));
        _helpTable->refresh();
    }
}

void NotifyPopup::onGetFriendRequestResponse(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message) return;
    if (message->getMessageType() == SOCIAL_MESSAGE_SUCCESS) {
        // Only a success replaces the lists; after a failure the tables keep what they showed
        // before.
        refreshFriendTable(message->getMessageContent());
        return;
    }
    auto* text = dynamic_cast<RefString*>(message->getMessageContent());
    // The error text may be missing, and an empty string stands in for it because a null pointer
    // must not reach %s.
    STAGE_LOG_WARN("NotifyPopup: the friends' requests were not listed (%s)", text ? text->getCString() : "");
}

void NotifyPopup::onSendRequestGiftSuccess(Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    if (!message) return;
    // A failure ends here, so the friends stay listed and _livesSent is not touched.
    if (message->getMessageType() != SOCIAL_MESSAGE_SUCCESS) {
        auto* text = dynamic_cast<RefString*>(message->getMessageContent());
        STAGE_LOG_WARN("NotifyPopup: the lives were not sent (%s)", text ? text->getCString() : "");
        return;
    }
    std::vector<std::string> ids;
    if (auto* list = dynamic_cast<RefArray*>(message->getMessageContent())) {
        for (Ref* entry : *list)
            if (auto* id = dynamic_cast<RefString*>(entry)) ids.push_back(id->getString());
    }
    // Removal goes by the ids in the answer, not by what the player tapped, so a friend the server
    // left out stays listed.
    if (_requestTable) _requestTable->removeFriends(ids);
    // Only lives the server took count as sent.
    if (!ids.empty()) _livesSent = true;
}

void NotifyPopup::onMarkGiftReceivedSuccess(Ref* message)
{
    // Passed on unread, failures included; the help table decides what the answer means.
    if (_helpTable) _helpTable->onMarkAnswered(message);
}
