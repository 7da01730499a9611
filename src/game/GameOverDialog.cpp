/*
 * Builds the failed-level dialog on top of ScoreDialog: panel, pictures, score label and three
 * buttons. The buttons start disabled; showDialog lets the base show the panel before the count
 * starts, and the end of the count leads to finishAnimation.
 */
#include "game/GameOverDialog.h"

#include <tuple>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

GameOverDialog* GameOverDialog::create()
{
    auto* dialog = new GameOverDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    // The failed dialog was not handed to the autorelease pool, so it is deleted by hand.
    delete dialog;
    return nullptr;
}

bool GameOverDialog::init()
{
    UiFactory::loadSheet("gov_dialog.plist");
    if (!initScoreDialog()) return false;
    setContent(UiFactory::createSprite("popup_background_06.png"));
    const Size size = getPanelSize();
    addPicture("gov_text.png", Vec2(size.width * 0.5f, size.height * 0.88f));
    addPicture("mc_sad.png", Vec2(size.width * 0.2f, size.height * 0.55f));
    // The three star places stand at 0.4, 0.55 and 0.7 of the panel's width.
    for (int i = 0; i < 3; ++i) addPicture("star_bg.png", Vec2(size.width * (0.4f + 0.15f * i), size.height * 0.7f));
    _scoreLabel = Label::createWithTTF("0", "VNI_LITHOS.TTF", 40.f);
    if (_scoreLabel && _content) {
        _scoreLabel->setPosition(Vec2(size.width * 0.55f, size.height * 0.5f));
        _content->addChild(_scoreLabel, 3);
    }
    // Each button keeps the address of its callback member, not a copy, so a callback set after
    // init still answers. An unset one makes the click do nothing.
    for (auto [frame, callback, x] : {std::tuple{"gov_btn_share.png", &_share, 0.25f},
                                      std::tuple{"gov_btn_shop.png", &_goToShop, 0.5f},
                                      std::tuple{"gov_btn_map.png", &_goToMainMenu, 0.75f}}) {
        CloseCallBack* slot = callback;
        MenuItemSprite* item = addButton(frame, Vec2(size.width * x, size.height * 0.15f), [slot] {
            if (*slot) (*slot)();
        });
        if (!item) continue;
        _buttons.push_back(item);
        if (slot == &_goToMainMenu) _mapItem = item;
    }
    UiFactory::loadSheet("table_highscore.plist");
    // The friends' results of the level, beside the panel.
    addHighScoreTable();
    setButtonsEnabled(false);
    return true;
}

void GameOverDialog::showDialog(Ref* sender)
{
    ScoreDialog::showDialog(sender);
    startCounting();
}

void GameOverDialog::onCountFinished()
{
    AudioEngine::getInstance()->stopAllEffects();
    finishAnimation();
}
