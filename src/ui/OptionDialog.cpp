/*
 * Builds the option board and answers its buttons. Pressing a switch reads its flag from
 * ConfigInfo, flips and saves it, sets the matching audio volume, swaps the button's picture and
 * sends an analytics event. The buttons call the handlers with a null sender, so these work from
 * the stored items and never look at the argument. Switch and logout presses are dropped once
 * _closing is set. Leaving goes through the owner's close callback.
 */
#include "ui/OptionDialog.h"

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "platform/JniBridge.h"
#include "social/SocialAdapter.h"
#include "ui/UiFactory.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

const char* const MENU_CATEGORY = "MenuCategory";
const char* const MUSIC_ON = "icon_soundbg_on.png";
const char* const MUSIC_OFF = "icon_soundbg_off.png";
const char* const SOUND_ON = "icon_soundvfx_on.png";
const char* const SOUND_OFF = "icon_soundvfx_off.png";

} // namespace

// A dialog that fails init has not been autoreleased yet, so it is deleted by hand. A good one
// comes back autoreleased: the caller must add it to a parent or retain it to keep it.
OptionDialog* OptionDialog::create()
{
    auto* dialog = new OptionDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool OptionDialog::init()
{
    UiFactory::loadSheet(SHEET);
    if (!initDialog()) return false;
    setContent(UiFactory::createSprite("frame.png"));
    if (_content) {
        const Vec2 origin = Director::getInstance()->getVisibleOrigin();
        // Only x is set here, measured from the visible origin; y stays as setContent left it.
        _content->setPositionX(origin.x + FRAME_X_PT);
    }
    const ConfigInfo* config = ConfigInfo::getInstance();
    // Without a configuration both switches start on their "off" pictures, and pressing them does
    // nothing, since the handlers return early.
    const bool music = config && config->getTurnOnMusic();
    const bool sound = config && config->getTurnOnSound();

    _quitItem = addButton("icon_quit.png", Vec2(192.f, 32.f), [this] { exitOption(nullptr); });
    _musicItem = addSwitch(music ? MUSIC_ON : MUSIC_OFF, Vec2(85.f, 131.f), [this] { soundBG(nullptr); });
    _soundItem = addSwitch(sound ? SOUND_ON : SOUND_OFF, Vec2(160.f, 132.f), [this] { soundVFX(nullptr); });
    // The logout button plays its own click before logging out.
    if (Menu* menu = getMenu()) {
        _logoutItem = UiFactory::createButton(
            "icon_logout.png",
            [this](Ref*) {
                // This button does not go through addSwitch, so it needs its own check for presses
                // that come while the dialog is closing.
                if (!_closing) logout(nullptr);
            },
            "icon_logout_selected.png");
        if (_logoutItem) {
            _logoutItem->setPosition(Vec2(124.f, 71.f));
            // Decided once, while the dialog is built; afterwards this class only ever hides the
            // button.
            _logoutItem->setVisible(SocialAdapter::getInstance()->checkHasFBID());
            menu->addChild(_logoutItem);
        }
    }
    return true;
}

MenuItem* OptionDialog::getBackItem() const
{
    return _quitItem;
}

// The press handler is copied into the button's own callback, so the temporary passed by init may
// go away. Returns null when there is no menu or no button, which showSwitch accepts.
MenuItemSprite* OptionDialog::addSwitch(const std::string& frame, const Vec2& position,
                                        const std::function<void()>& onPress)
{
    Menu* menu = getMenu();
    if (!menu) return nullptr;
    MenuItemSprite* item = UiFactory::createButton(frame, [this, onPress](Ref*) {
        if (!_closing && onPress) onPress();
    });
    if (!item) return nullptr;
    item->setPosition(position);
    menu->addChild(item);
    return item;
}

// If the new picture cannot be made, both the old picture and the old reported name stay, so the
// two never disagree.
void OptionDialog::showSwitch(MenuItemSprite* item, const std::string& frame)
{
    if (!item) return;
    if (Sprite* picture = UiFactory::createSprite(frame)) {
        item->setNormalImage(picture);
        // The state file names the switch after what it shows now.
        UiStateReport::setItemName(item, frame);
    }
}

// With music stored as on, a press saves off, shows MUSIC_OFF, reports "Music Mute" and sets the
// volume to 0; the track is muted, not stopped. A failed save is only logged, and the switch still
// takes effect.
void OptionDialog::soundBG(Ref*)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!config) return;
    const bool on = !config->getTurnOnMusic();
    config->setTurnOnMusic(on);
    if (!config->updateConfigInfo()) STAGE_LOG_ERROR("OptionDialog: the music setting could not be saved");
    UiFactory::playClick();
    showSwitch(_musicItem, on ? MUSIC_ON : MUSIC_OFF);
    jni_analytics_send_event(MENU_CATEGORY, "Option", on ? "Music Turn On" : "Music Mute", 1);
    AudioEngine::getInstance()->setBackgroundMusicVolume(on ? 1.f : 0.f);
}

void OptionDialog::soundVFX(Ref*)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!config) return;
    const bool on = !config->getTurnOnSound();
    config->setTurnOnSound(on);
    if (!config->updateConfigInfo()) STAGE_LOG_ERROR("OptionDialog: the sound setting could not be saved");
    // Has to come before the click: set afterwards, switching on would be silent and switching off
    // would still click.
    AudioEngine::getInstance()->setEffectsVolume(on ? 1.f : 0.f);
    // Heard only when sound is now on.
    UiFactory::playClick();
    showSwitch(_soundItem, on ? SOUND_ON : SOUND_OFF);
    jni_analytics_send_event(MENU_CATEGORY, "Option", on ? "Sound Turn On" : "Sound Mute", 1);
}

// The button is hidden at once, without waiting for any answer to the logout.
void OptionDialog::logout(Ref*)
{
    UiFactory::playClick();
    SocialAdapter::getInstance()->logoutFacebook();
    adaptDisplayAfterLogout();
    jni_analytics_send_event(MENU_CATEGORY, "Option", "FB Logout", 1);
}

void OptionDialog::adaptDisplayAfterLogout()
{
    if (_logoutItem) _logoutItem->setVisible(false);
}

// The dialog does not close itself: with no close callback set, nothing follows the click.
void OptionDialog::exitOption(Ref*)
{
    // The quit button's press has played the click already.
    if (_closeCallBack) runGuarded(_closeCallBack);
}
