/*
 * Shows one numbered card that grows in the middle of the visible area. initWithIndex() builds the
 * content and close button; showDialog() resets the state, starts the growth and sets the timer.
 * Button and timer both end in closeDialog().
 */
#include "game/TutorialDialog.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

using namespace stage;

namespace {

const char* const AUTO_CLOSE_KEY = "TutorialDialog.autoClose";

} // namespace

TutorialDialog* TutorialDialog::create(int index)
{
    auto* dialog = new TutorialDialog();
    if (dialog->initWithIndex(index)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool TutorialDialog::initWithIndex(int index)
{
    if (!initDialog()) return false;
    _index = index;
    const std::string card = "tut/tut" + std::to_string(index) + ".png";
    Sprite* picture = Sprite::create(card);
    if (!picture) STAGE_LOG_ERROR("TutorialDialog: no card '%s'; the dialog shows only its close button", card.c_str());
    // A missing picture is not a failure: an empty node takes its place, so create() still returns
    // a dialog that can be closed.
    setContent(picture ? static_cast<Node*>(picture) : Node::create());
    const Size size = getPanelSize();
    _closeItem = addButton("btn_close_story.png", Vec2(size.width, size.height), [this] { closeDialog(); });
    return true;
}

void TutorialDialog::showDialog(Ref*)
{
    // No drop: the card grows in place over the shadow.
    _closing = false;
    _shown = true;
    // Raises the order to at least DIALOG_GLOBAL_Z but keeps a higher one already set.
    setGlobalZOrder(std::max(getGlobalZOrder(), DIALOG_GLOBAL_Z));
    BaseDialog::showDialog(this);
    if (_content) {
        const Size visible = Director::getInstance()->getVisibleSize();
        const Vec2 origin = Director::getInstance()->getVisibleOrigin();
        // Clears running actions first, so none works against the values set next or the growth
        // from zero scale.
        _content->stopAllActions();
        _content->setOpacity(255);
        _content->setPosition(Vec2(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f));
        _content->setScale(0.f);
        _content->runAction(Sequence::create(ScaleTo::create(SCALE_IN_SECONDS, 1.f),
                                             CallFunc::create([this] { onDialogShowFinished(); }), nullptr));
    }
    // Counted from this call, not from the end of the growth: 5 seconds less 0.2 leaves about 4.8
    // at full size.
    scheduleOnce([this](float) { closeDialog(); }, SHOW_SECONDS, AUTO_CLOSE_KEY);
}
