/*
 * Fills a popup panel with a heading icon, a column of text lines, a Facebook button and an exit
 * button. init sets the background first, because the panel size read afterwards places everything
 * else as shares of it. The owner supplies the Facebook action and the close action after
 * creation.
 */
#include "ui/NoticeDialog.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

const std::vector<std::string>& NoticeDialog::getLines()
{
    static const std::vector<std::string> lines = {
        "+ Your progress is saved online, and kept when switching devices.",
        "+ Help and ask your friends for lives.",
        "+ Get to know your scores of your friends ( your competitors :) ).",
    };
    return lines;
}

NoticeDialog* NoticeDialog::create()
{
    auto* dialog = new NoticeDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool NoticeDialog::init()
{
    if (!initDialog()) return false;
    setContent(UiFactory::createSprite("popup_background_05.png"));
    const Size size = getPanelSize();
    addPicture("facebook_notice_icon.png", Vec2(size.width * 0.5f, size.height + ICON_OVER_TOP_PT), 2);
    textSetup();
    btnsSetup();
    return true;
}

void NoticeDialog::textSetup()
{
    for (const std::string& line : getLines()) addInfo(line);
}

void NoticeDialog::addInfo(const std::string& text)
{
    if (!_content) return;
    const Size size = getPanelSize();
    // The width is fixed and the height left at 0 for wrapping, so the real height is read from
    // the finished label below.
    Label* label = Label::createWithTTF(text, FONT, FONT_SIZE, Size(size.width * TEXT_WIDTH_SHARE, 0.f),
                                        TextHAlignment::LEFT, TextVAlignment::CENTER);
    if (!label) {
        STAGE_LOG_WARN("NoticeDialog: the line \"%s\" cannot be drawn in '%s'", text.c_str(), FONT);
        // A line that fails is not added to _labels, so the next one takes its place without a
        // gap.
        return;
    }
    label->setColor(Color3B::BLACK);
    const float height = label->getContentSize().height;
    float y = size.height * 0.75f;
    if (!_labels.empty()) {
        const Label* previous = _labels.back();
        const float previousBottom = previous->getPositionY() - previous->getContentSize().height / 2.f;
        // Positions are centres, so half of each height counts. On a panel 400 high the first
        // centre is 300; if that label is 40 high its bottom is 280, and a next one 60 high is
        // centred at 280 - LINE_GAP_PT - 30.
        y = previousBottom - LINE_GAP_PT - height / 2.f;
    }
    label->setPosition(Vec2(size.width * 0.52f, y));
    _content->addChild(label, 3);
    _labels.push_back(label);
}

void NoticeDialog::btnsSetup()
{
    const Size size = getPanelSize();
    addPicture("icon_fb2_bg.png", Vec2(size.width * 0.5f, size.height * 0.12f), 1);
    _facebookItem = addButton("icon_fb2.png", Vec2(size.width * 0.5f, size.height * 0.12f), [this] {
        // Looked up at the press and not when the button is made, so setCallback1 may come after
        // init; without a callback the press does nothing.
        if (_callback1) runGuarded(_callback1);
    });
    _closeItem = addButton("popup_reuse_exit_btn.png", Vec2(size.width * 0.95f, size.height * 0.95f),
                           [this] { closeDialog(); });
}

void NoticeDialog::setCallback2(const std::function<void()>& callback)
{
    _callback2 = callback;
    // Registered as the dialog's close callback, so it belongs to the closing itself and not to
    // one particular button.
    setCloseCallBack(callback);
}

MenuItem* NoticeDialog::getBackItem() const
{
    return _closeItem;
}
