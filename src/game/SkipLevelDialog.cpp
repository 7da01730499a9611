/*
 * Builds a yes/no dialog from sprite-sheet pictures. create() returns an autoreleased dialog, or
 * null when init() fails; init() lays everything out once, and the buttons run whatever callbacks
 * are set.
 */
#include "game/SkipLevelDialog.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

SkipLevelDialog* SkipLevelDialog::create()
{
    auto* dialog = new SkipLevelDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool SkipLevelDialog::init()
{
    UiFactory::loadSheet("info_dialog.plist");
    if (!initDialog()) return false;
    setContent(UiFactory::createSprite("popup_background_03.png"));
    // The positions below are fractions of this size: on a panel 400 wide, yes stands at 120 and
    // no at 280.
    const Size size = getPanelSize();
    addPicture("skipe_level_text.png", Vec2(size.width * 0.5f, size.height * 0.85f));
    addPicture("lost_life_description_bg.png", Vec2(size.width * 0.5f, size.height * 0.55f));
    addPicture("pause_paper.png", Vec2(size.width * 0.5f, size.height * 0.55f), 2);
    // The price (15 gems) is part of this picture.
    addPicture("lost_life_gems.png", Vec2(size.width * 0.5f, size.height * 0.55f), 3);
    addButton("btn_yes.png", Vec2(size.width * 0.3f, size.height * 0.18f), [this] {
        // Looked up at tap time, so a callback may be set after create(); unset, this does
        // nothing.
        if (_yes) _yes();
    });
    _noItem = addButton("btn_no.png", Vec2(size.width * 0.7f, size.height * 0.18f), [this] {
        if (_no) _no();
    });
    return true;
}
