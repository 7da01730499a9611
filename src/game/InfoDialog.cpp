/*
 * Builds a yes-or-no dialog on the BaseDialog panel: background first, since the later positions
 * are fractions of the panel size, then title, mascot, message and the two buttons. The type picks
 * only the pictures; the text comes from the caller. Button presses go to callbacks set after
 * creation, and a busy indicator can be started and stopped over the content.
 */
#include "game/InfoDialog.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/LoadingItem.h"
#include "ui/UiFactory.h"

using namespace stage;

InfoDialog* InfoDialog::create(int type, const std::string& text)
{
    auto* dialog = new InfoDialog();
    if (dialog->initWithType(type, text)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

std::string InfoDialog::getTitleFrame(int type)
{
    switch (type) {
    case INFO_DIALOG_TYPE_NOT_ENOUGH_GEM: return "not_enough_gem.png";
    case INFO_DIALOG_TYPE_NOT_ENOUGH_COIN: return "not_enough_coin.png";
    case INFO_DIALOG_TYPE_QUIT_LEVEL: return "quit_level.png";
    case INFO_DIALOG_TYPE_RATE: return "Rate_title.png";
    default: return "";
    }
}

std::string InfoDialog::getMascotFrame(int type)
{
    if (type == INFO_DIALOG_TYPE_RATE) return "mc_fun.png";
    // Relies on types 1 to 3 being consecutive; 0 or 5, for example, gets no mascot.
    if (type >= INFO_DIALOG_TYPE_NOT_ENOUGH_GEM && type <= INFO_DIALOG_TYPE_QUIT_LEVEL) return "mc_sad.png";
    return "";
}

bool InfoDialog::initWithType(int type, const std::string& text)
{
    UiFactory::loadSheet("info_dialog.plist");
    if (!initDialog()) return false;
    _type = type;
    _message = text;
    setContent(UiFactory::createSprite("popup_background_05.png"));
    const Size size = getPanelSize();
    // An unknown type has no frame name, so it skips the picture but still gets its message and
    // buttons.
    if (!getTitleFrame(type).empty()) addPicture(getTitleFrame(type), Vec2(size.width * 0.5f, size.height * 0.88f));
    if (!getMascotFrame(type).empty()) addPicture(getMascotFrame(type), Vec2(-5.f, 80.f), 2);
    if (Label* label = Label::createWithTTF(text, "arial.ttf", MESSAGE_FONT_SIZE, Size(size.width * 0.8f, 0.f),
                                            TextHAlignment::CENTER)) {
        label->setColor(Color3B::BLACK);
        label->setPosition(Vec2(size.width * 0.5f, size.height * 0.6f));
        if (_content) _content->addChild(label, 3);
    }
    // The callback is looked up at the press, not here, so it may be set or replaced after
    // create(); with none set the press does nothing.
    addButton("btn_yes.png", Vec2(size.width * 0.3f, size.height * 0.18f), [this] {
        if (_yes) _yes();
    });
    // Kept because getBackItem() returns it, making No the dialog's back item.
    _noItem = addButton("btn_no.png", Vec2(size.width * 0.7f, size.height * 0.18f), [this] {
        if (_no) _no();
    });
    return true;
}

void InfoDialog::showLoading()
{
    // Built on the first call and reused afterwards; without content there is nothing to start.
    if (!_loading && _content) {
        _loading = LoadingItem::create();
        const Size size = getPanelSize();
        _loading->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        _content->addChild(_loading, 20);
        _loading->Node::setGlobalZOrder(getGlobalZOrder());
    }
    if (_loading) _loading->start();
}

void InfoDialog::hideLoading()
{
    if (_loading) _loading->stop();
}
