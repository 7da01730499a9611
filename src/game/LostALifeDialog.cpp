/*
 * Builds the dialog from a background, two pictures and three buttons. Each button looks up its
 * callback when pressed, so the callbacks can be set after create(), and a button whose callback
 * is unset does nothing.
 */
#include "game/LostALifeDialog.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

LostALifeDialog* LostALifeDialog::create()
{
    auto* dialog = new LostALifeDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool LostALifeDialog::init()
{
    // The sheets are loaded first because the pictures below are asked for by frame name.
    UiFactory::loadSheet("youlostalife_dialog.plist");
    UiFactory::loadSheet("pause_dialog.plist");
    UiFactory::loadSheet("info_dialog.plist");
    if (!initDialog()) return false;
    setContent(UiFactory::createSprite("popup_background_05.png"));
    const Size size = getPanelSize();
    addPicture("lost_life_text.png", Vec2(size.width * 0.5f, size.height * 0.85f));
    addPicture("mc_sad.png", Vec2(size.width * 0.18f, size.height * 0.55f));
    // Places are fractions of the panel: at 600 by 400 this button stands at (348, 248).
    _resumeItem = addButton("pause_btn_resume.png", Vec2(size.width * 0.58f, size.height * 0.62f), [this] {
        if (_resume) _resume();
    });
    addButton("lost_life_btn_skip.png", Vec2(size.width * 0.58f, size.height * 0.40f), [this] {
        if (_skipLevel) _skipLevel();
    });
    addButton("pause_btn_menu.png", Vec2(size.width * 0.58f, size.height * 0.18f), [this] {
        if (_goToMainMenu) _goToMainMenu();
    });
    return true;
}
