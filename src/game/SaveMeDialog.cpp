/*
 * Runs a timed offer that takes one answer. create() builds the panel, the stacked digits and the
 * buttons; either show method starts the countdown, and update() takes away a digit a second until
 * it closes the offer itself. onPay(), onWatchVideo() and onClose() share the _answered flag, so
 * at most one callback runs per dialog. Set the callbacks before showing it: an empty one is
 * skipped, yet the answer is used up.
 */
#include "game/SaveMeDialog.h"

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/LevelScore.h"
#include "platform/JniBridge.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// A frame step can land a hair short of a whole second; this much counts as
// the whole, so the digits change every 60 frames.
constexpr float SECOND_TOLERANCE_S = 1e-4f;

} // namespace

SaveMeDialog* SaveMeDialog::create(int price)
{
    auto* dialog = new SaveMeDialog();
    if (dialog->initWithPrice(price)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool SaveMeDialog::initWithPrice(int price)
{
    UiFactory::loadSheet("saveme_dialog.plist");
    UiFactory::loadSheet("info_dialog.plist");
    if (!initDialog()) return false;
    _price = price;
    setContent(UiFactory::createSprite("popup_background_03.png"));
    const Size size = getPanelSize();
    if (Node* title = addPicture("dontgiveup.png", Vec2(size.width * 0.5f, size.height * 0.85f))) title->setScale(0.7f);
    const Vec2 counter(size.width * 0.5f, size.height * 0.55f);
    addPicture("dgu_counter_bg.png", counter, 1);
    // Stacked with 5 on top: each second the top digit goes and the next shows.
    for (int second = 1; second <= COUNTDOWN_SECONDS; ++second) {
        _digits[second - 1] =
            addPicture("count_down_" + std::to_string(second) + "s.png", counter, 1 + second);
    }

    if (MenuItemSprite* pay = addButton("btn_pay2gem.png", Vec2(size.width * 0.3f, size.height * 0.2f), [this] { onPay(); })) {
        if (Label* label = Label::createWithBMFont("fonts/font_bubble.fnt", std::to_string(price))) {
            label->setPosition(Vec2(pay->getContentSize().width * 0.5f, pay->getContentSize().height * 0.5f));
            pay->addChild(label, 5);
        }
    }
    // Decided once, here, and kept for the dialog's life; the host is asked only while the limit
    // still leaves a video to offer.
    _videoEnabled = LevelScore::getInstance()->getSaveMeTimes() < MAX_VIDEO_OFFERS && jni_callCanPlayVideoAds();
    if (MenuItemSprite* video = addButton(VIDEO_BUTTON, Vec2(size.width * 0.7f, size.height * 0.2f),
                                          [this] { onWatchVideo(); }, VIDEO_BUTTON_DISABLED)) {
        video->setEnabled(_videoEnabled);
        if (!_videoEnabled) video->setName(VIDEO_BUTTON_DISABLED);
    }
    UiFactory::loadSheet("popup_reuse.plist");
    _closeItem = addButton("popup_reuse_exit_btn.png", Vec2(size.width - 10.f, size.height - 10.f), [this] { onClose(); });
    return true;
}

void SaveMeDialog::showDialog(Ref* sender)
{
    BaseDialog::showDialog(sender);
    startCountdown();
}

void SaveMeDialog::showDialogWithAdBanner(Ref* sender)
{
    BaseDialog::showDialogWithAdBanner(sender);
    startCountdown();
}

void SaveMeDialog::startCountdown()
{
    // A second show neither restarts nor doubles the count: only a dialog with time left that is
    // not yet counting gets through.
    if (_countdown > 0 && !_counting) {
        _counting = true;
        _accumulator = 0.f;
        scheduleUpdate();
    }
}

void SaveMeDialog::update(float dt)
{
    if (!_counting) return;
    _accumulator += dt;
    if (_accumulator + SECOND_TOLERANCE_S < 1.f) return;
    // Reset to zero rather than lowered by one: a frame longer than a second still takes just one
    // digit.
    _accumulator = 0.f;
    --_countdown;
    // Indexed after the decrement: the first second takes 5 to 4, and slot 4 holds the 5s picture;
    // the last, 1 to 0, clears slot 0.
    if (Node*& digit = _digits[_countdown]) {
        digit->setVisible(false);
        digit->removeFromParent();
        digit = nullptr;
    }
    if (_countdown <= 0) {
        // Time is up: as if the player closed the offer.
        stopCountdown();
        onClose();
    }
}

void SaveMeDialog::stopCountdown()
{
    _counting = false;
    unscheduleUpdate();
}

void SaveMeDialog::onPay()
{
    if (_answered) return;
    // Set before the callback, so that a press arriving from inside it finds the offer answered.
    _answered = true;
    stopCountdown();
    if (_pay) runGuarded(_pay);
}

void SaveMeDialog::onWatchVideo()
{
    // The host is asked again, since its video may be gone by now; a refused press leaves the
    // offer open and the clock running.
    if (_answered || !_videoEnabled || !jni_callCanPlayVideoAds()) return;
    _answered = true;
    stopCountdown();
    if (_watchVideo) runGuarded(_watchVideo);
}

void SaveMeDialog::onClose()
{
    if (_answered) return;
    _answered = true;
    stopCountdown();
    if (_closeCallBack) runGuarded(_closeCallBack);
}

void SaveMeDialog::onBeingCloseDialog()
{
    // Marking it answered keeps a late button press from running a callback after the owner closed
    // the dialog.
    _answered = true;
    stopCountdown();
}
