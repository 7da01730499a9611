/*
 * Shows one of two layers for a level: the friends' score rows, or a login prompt with its text.
 * createUI builds both and picks one by whether the player has a Facebook id. The prompt's button
 * sends a request for _levelId, so the level has to be set before a tap. refresh rebuilds the rows
 * and swaps the prompt for them, so the new friends must be in _friends before it is called.
 */
#include "friends/HighScoreTable.h"

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/TableViewCell.h"
#include "friends/FriendRows.h"
#include "platform/JniBridge.h"
#include "social/FriendInfo.h"
#include "social/SocialAdapter.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

const Vec2 TABLE_PLACE(20.f, 40.f);
constexpr float TITLE_BELOW_TOP = 10.f;
constexpr float PROMPT_ABOVE_BOTTOM = 30.f;
constexpr float LOGIN_TEXT_ABOVE_CENTRE = 20.f;
constexpr float NAME_SIZE = 18.f;
const Vec2 PICTURE_PLACE(10.f, 2.f);
const Vec2 NAME_PLACE(70.f, 30.f);
const Vec2 SCORE_PLACE(73.f, 8.f);
constexpr float SCORE_SCALE = 0.8f;

} // namespace

HighScoreTable* HighScoreTable::create(const Size& size)
{
    // The sheet is loaded before the table is built. On success the caller gets an autoreleased
    // table, which it must add to a parent or retain; on failure it gets null.
    UiFactory::loadSheet(SHEET);
    auto* table = new HighScoreTable();
    if (table->initWithSize(size)) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

void HighScoreTable::createUI()
{
    // The title hangs from the container picture, so without that picture the title is left out
    // too.
    if (Sprite* container = UiFactory::createSprite("highscore_container_bg.png")) {
        container->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        addChild(container, 0);
        if (Sprite* title = UiFactory::createSprite("highscore_title.png")) {
            const Size box = container->getContentSize();
            title->setAnchorPoint(Vec2(0.5f, 1.f));
            title->setPosition(Vec2(box.width * 0.5f, box.height - TITLE_BELOW_TOP));
            container->addChild(title);
        }
    }
    buildTableView(TABLE_PLACE);

    Sprite* prompt = UiFactory::createSprite("highscore_face_nen.png");
    // A missing picture is replaced by an empty node, so the tag, the button and the visibility
    // switch still have a node to work on.
    _loginPrompt = prompt ? static_cast<Node*>(prompt) : Node::create();
    _loginPrompt->setAnchorPoint(Vec2(0.5f, 0.f));
    _loginPrompt->setPosition(Vec2(_size.width * 0.5f, PROMPT_ABOVE_BOTTOM));
    _loginPrompt->setTag(LOGIN_PROMPT_TAG);
    addChild(_loginPrompt, 2);
    if (MenuItemSprite* login = UiFactory::createButton(LOGIN_BUTTON, [this](Ref*) { onFBLogin(); })) {
        const Size box = _loginPrompt->getContentSize();
        login->setPosition(Vec2(box.width * 0.5f, box.height * 0.5f));
        Menu* menu = Menu::create(login);
        // With the menu at the prompt's origin, half the prompt's size puts the button at its
        // centre.
        menu->setPosition(Vec2::ZERO);
        _loginPrompt->addChild(menu);
    }
    Sprite* text = UiFactory::createSprite("not_loginface_text.png");
    _loginText = text ? static_cast<Node*>(text) : Node::create();
    _loginText->setPosition(Vec2(_size.width * 0.5f, _size.height * 0.5f + LOGIN_TEXT_ABOVE_CENTRE));
    _loginText->setTag(LOGIN_TEXT_TAG);
    addChild(_loginText, 2);

    // Only one layer starts visible: with an id the table, without one the prompt and its text.
    const bool loggedIn = SocialAdapter::getInstance()->checkHasFBID();
    setLoginPromptVisible(!loggedIn);
    if (_tableView) _tableView->setVisible(loggedIn);
}

Size HighScoreTable::tableCellSizeForIndex(TableView*, ssize_t)
{
    return Size(_size.width - TABLE_WIDTH_INSET, ROW_HEIGHT);
}

void HighScoreTable::fillCell(TableViewCell* cell, ssize_t idx)
{
    // _friends holds plain references, so the cast picks out the usable entries; any other kind
    // leaves the row blank.
    auto* info = dynamic_cast<FriendInfo*>(_friends.at(static_cast<std::size_t>(idx)));
    if (!info) return;
    FriendRows::addBackground(cell, ROW_BACKGROUND);
    FriendRows::addPicture(cell, info, PICTURE_PLACE.x, PICTURE_PLACE.y, 1.f);
    if (Node* name = addText(cell, info->getFbName(), NAME_SIZE, NAME_PLACE, Vec2(0.f, 0.5f))) {
        // addText hands back a plain node, and the colour is set only when that node is a label.
        if (auto* label = dynamic_cast<Label*>(name)) label->setColor(Color3B::BLACK);
    }
    if (Label* score = Label::createWithBMFont(SCORE_FONT, std::to_string(info->getFbScore()))) {
        score->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        score->setPosition(SCORE_PLACE);
        score->setScale(SCORE_SCALE);
        cell->addChild(score, 2);
    }
}

void HighScoreTable::setLoginPromptVisible(bool visible)
{
    if (_loginPrompt) _loginPrompt->setVisible(visible);
    if (_loginText) _loginText->setVisible(visible);
}

bool HighScoreTable::getIsLoginPromptShown() const
{
    return _loginPrompt && _loginPrompt->isVisible();
}

void HighScoreTable::refresh()
{
    buildTableView(TABLE_PLACE);
    // Shown explicitly because createUI hides the table for a player who had no id at that time.
    if (_tableView) _tableView->setVisible(true);
    setLoginPromptVisible(false);
}

void HighScoreTable::onFBLogin()
{
    UiFactory::playClick();
    jni_analytics_send_event("Facebook", "Login", "HighScoreTable", 0);
    // The prompt stays up here and goes only with refresh, so a login that brings no answer can be
    // tried again.
    SocialAdapter::getInstance()->getFriendByLevelId(_levelId);
}
