/*
 * Lays a strip along the top of the visible area and fills it from PlayerInfo. init() makes the
 * icons, labels and hearts once and keeps plain pointers to the labels and hearts; the change
 * methods then rewrite only text or visibility. Nothing here watches the player record, so code
 * that changes it has to call the matching change method, or updatePlayerInfoBoard(), afterwards.
 * A label or heart that could not be made stays null and is skipped later.
 */
#include "shop/PlayerInfoBoard.h"

#include <cstdio>

#include "data/PlayerInfo.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// Indexed by the COUNTER enum, so the order here must follow it; init() uses the same index for
// the icon and its label.
const char* const ICONS[PlayerInfoBoard::COUNTER_COUNT] = {"icon_life.png", "icon_coin.png",   "icon_Gem.png",
                                                           "icon_kem.png",  "icon_magnet.png", "icon_x2.png"};
// The counters share the bar evenly; each label sits right of its icon.
constexpr float LEFT_MARGIN_PT = 20.f;
constexpr float LABEL_GAP_PT = 6.f;
// The hearts ride on the lives icon, as on the level's score board.
constexpr float HEART_X_PT[PlayerInfoBoard::HEART_COUNT] = {6.f, 18.f, 30.f, 41.f, 53.f};
constexpr float HEART_Y_PT = 5.f;

} // namespace

PlayerInfoBoard* PlayerInfoBoard::create()
{
    auto* board = new PlayerInfoBoard();
    if (board->init()) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

bool PlayerInfoBoard::init()
{
    // Alpha 0 keeps the layer's own colour invisible; only the icons and labels show.
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    UiFactory::loadSheet("icon.plist");
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    setContentSize(Size(visible.width, HEIGHT_PT));
    setPosition(Vec2(origin.x, origin.y + visible.height - HEIGHT_PT));

    // With a visible width of 620 points a slot is (620 - 20) / 6 = 100 points, so the icons start
    // at 20, 120, 220 and so on.
    const float slot = (visible.width - LEFT_MARGIN_PT) / static_cast<float>(COUNTER_COUNT);
    for (int i = 0; i < COUNTER_COUNT; ++i) {
        Sprite* icon = UiFactory::createSprite(ICONS[i]);
        const float x = LEFT_MARGIN_PT + slot * static_cast<float>(i);
        float iconWidth = 0.f;
        // Without its icon a counter keeps its slot, and the label moves left to the slot's start
        // plus the gap.
        if (icon) {
            icon->setAnchorPoint(Vec2(0.f, 0.5f));
            icon->setPosition(Vec2(x, HEIGHT_PT / 2.f));
            addChild(icon, 1);
            iconWidth = icon->getContentSize().width;
            // The hearts are children of the lives icon, so their positions count from that icon,
            // and without the icon there are no hearts at all.
            if (i == COUNTER_LIFE) {
                for (int k = 0; k < HEART_COUNT; ++k) {
                    _hearts[static_cast<std::size_t>(k)] = UiFactory::createSprite(HEART_FRAME);
                    if (!_hearts[static_cast<std::size_t>(k)]) continue;
                    _hearts[static_cast<std::size_t>(k)]->setPosition(Vec2(HEART_X_PT[k], HEART_Y_PT));
                    icon->addChild(_hearts[static_cast<std::size_t>(k)], 1);
                }
            }
        }
        Label* label = Label::createWithBMFont(COUNT_FONT, "0");
        if (label) {
            label->setAnchorPoint(Vec2(0.f, 0.5f));
            label->setPosition(Vec2(x + iconWidth + LABEL_GAP_PT, HEIGHT_PT / 2.f));
            addChild(label, 1);
        }
        _labels[static_cast<std::size_t>(i)] = label;
    }
    // Runs last, because it writes into the labels and hearts made above.
    updatePlayerInfoBoard();
    return true;
}

void PlayerInfoBoard::onExit()
{
    // The bar takes no touches once its scene is going.
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, true);
    LayerColor::onExit();
}

void PlayerInfoBoard::setCounter(int counter, int value)
{
    // The index is not checked here; the callers are the change methods below, which pass enum
    // constants.
    Label* label = _labels[static_cast<std::size_t>(counter)];
    if (!label) return;
    char text[24];
    std::snprintf(text, sizeof text, "%d", value);
    label->setString(text);
}

std::string PlayerInfoBoard::getCounterText(int counter) const
{
    if (counter < 0 || counter >= COUNTER_COUNT || !_labels[static_cast<std::size_t>(counter)]) return "";
    return _labels[static_cast<std::size_t>(counter)]->getString();
}

int PlayerInfoBoard::getShownHearts() const
{
    int shown = 0;
    for (Sprite* heart : _hearts)
        if (heart && heart->isVisible()) ++shown;
    return shown;
}

void PlayerInfoBoard::updatePlayerInfoBoard()
{
    changeLife();
    changeCoin();
    changeGem();
    changeKem();
    changeManget();
    changeX2();
    changeHeathPoint();
}

// Each use defines one change method that reads a single getter and shows 0 when there is no
// player record.
#define POCKO_BOARD_COUNTER(method, counter, getter)             \
    void PlayerInfoBoard::method()                               \
    {                                                            \
        PlayerInfo* player = PlayerInfo::getInstance();          \
        setCounter(counter, player ? player->getter() : 0);      \
    }
POCKO_BOARD_COUNTER(changeLife, COUNTER_LIFE, getLife)
POCKO_BOARD_COUNTER(changeCoin, COUNTER_COIN, getCoin)
POCKO_BOARD_COUNTER(changeGem, COUNTER_GEM, getGem)
POCKO_BOARD_COUNTER(changeKem, COUNTER_KEM, getIceCream)
POCKO_BOARD_COUNTER(changeManget, COUNTER_MAGNET, getMagnet)
POCKO_BOARD_COUNTER(changeX2, COUNTER_X2, getX2Score)
#undef POCKO_BOARD_COUNTER

void PlayerInfoBoard::changeHeathPoint()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    const int hearts = player ? player->getHp() : 0;
    // With 3 hit points the hearts at k = 0, 1 and 2 show and the last two hide; with no player
    // record all five hide.
    for (int k = 0; k < HEART_COUNT; ++k)
        if (Sprite* heart = _hearts[static_cast<std::size_t>(k)]) heart->setVisible(hearts >= k + 1);
}
