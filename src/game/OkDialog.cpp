/*
 * Builds a one-button dialog whose title and picture are looked up from its type. The text is used
 * for the message type only; the world types show a picture instead. The button reads its callback
 * when pressed, so setOKCallBack() may come after create().
 */
#include "game/OkDialog.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

constexpr float MESSAGE_FONT_SIZE = 23.f;

} // namespace

OkDialog* OkDialog::create(int type, const std::string& text)
{
    auto* dialog = new OkDialog();
    if (dialog->initWithType(type, text)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

std::string OkDialog::getTitleFrame(int type)
{
    // The range test relies on the four world types having consecutive values, 2 to 5.
    if (type >= OK_DIALOG_TYPE_UNLOCK_WORLD_2 && type <= OK_DIALOG_TYPE_UNLOCK_WORLD_5) return "tiltle_unlock_world.png";
    if (type == OK_DIALOG_TYPE_MESSAGE) return "title_nice_job.png";
    return "";
}

std::string OkDialog::getPictureFrame(int type)
{
    switch (type) {
    case OK_DIALOG_TYPE_UNLOCK_WORLD_2: return "Dead_Sand.png";
    case OK_DIALOG_TYPE_UNLOCK_WORLD_3: return "Mountain_Ice.png";
    case OK_DIALOG_TYPE_UNLOCK_WORLD_4: return "Darkness_Cave.png";
    case OK_DIALOG_TYPE_UNLOCK_WORLD_5: return "Abaddon_Forest.png";
    default: return "";
    }
}

bool OkDialog::initWithType(int type, const std::string& text)
{
    UiFactory::loadSheet("ok_dialog.plist");
    if (!initDialog()) return false;
    _type = type;
    setContent(UiFactory::createSprite("popup_background_05.png"));
    const Size size = getPanelSize();
    // An empty frame name means nothing to show: a type outside 2 to 6 still gives a working
    // dialog, with neither title nor world picture.
    if (!getTitleFrame(type).empty()) addPicture(getTitleFrame(type), Vec2(size.width * 0.5f, size.height * 0.88f));
    if (!getPictureFrame(type).empty()) {
        addPicture(getPictureFrame(type), Vec2(size.width * 0.55f, size.height * 0.55f));
    } else if (type == OK_DIALOG_TYPE_MESSAGE) {
        // The text gets 60% of the panel's width, so 300 on a panel 500 wide.
        if (Label* label = Label::createWithTTF(text, "arial.ttf", MESSAGE_FONT_SIZE, Size(size.width * 0.6f, 0.f),
                                                TextHAlignment::CENTER)) {
            label->setColor(Color3B::BLACK);
            label->setPosition(Vec2(size.width * 0.58f, size.height * 0.55f));
            if (_content) _content->addChild(label, 3);
        }
    }
    addPicture("mc_fun.png", Vec2(size.width * 0.15f, size.height * 0.5f), 2);
    _okItem = addButton("btn_ok.png", Vec2(size.width * 0.5f, size.height * 0.15f), [this] {
        // Without a callback the press does nothing here.
        if (_ok) _ok();
    });
    return true;
}
