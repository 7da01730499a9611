/*
 * Builds the pause dialog and keeps three things in step when a switch is flipped: the settings
 * record, the audio volume and the switch's picture. init() reads the record once to choose the
 * first pictures; each toggle then reads the stored value afresh, inverts it, saves it and applies
 * it.
 */
#include "game/PauseDialog.h"

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

PauseDialog* PauseDialog::create()
{
    auto* dialog = new PauseDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool PauseDialog::init()
{
    UiFactory::loadSheet("pause_dialog.plist");
    UiFactory::loadSheet("info_dialog.plist");
    if (!initDialog()) return false;
    setContent(UiFactory::createSprite("popup_background_03.png"));
    const Size size = getPanelSize();
    _resumeItem = addButton("pause_btn_resume.png", Vec2(size.width * 0.5f, size.height * 0.62f), [this] {
        if (_resume) _resume();
    });
    addButton("pause_btn_menu.png", Vec2(size.width * 0.5f, size.height * 0.40f), [this] {
        if (_goToMainMenu) _goToMainMenu();
    });
    ConfigInfo* config = ConfigInfo::getInstance();
    // Without a settings record both switches are shown as off.
    const bool soundOn = config && config->getTurnOnSound();
    const bool musicOn = config && config->getTurnOnMusic();
    // The switches play their click themselves: the sound one only once it
    // is on.
    _soundItem = UiFactory::createButton(soundOn ? SOUND_ON : SOUND_OFF, [this](Ref*) { toggleSound(); });
    _musicItem = UiFactory::createButton(musicOn ? MUSIC_ON : MUSIC_OFF, [this](Ref*) { toggleMusic(); });
    if (Menu* menu = getMenu()) {
        if (_soundItem) {
            _soundItem->setPosition(Vec2(size.width * 0.35f, size.height * 0.2f));
            menu->addChild(_soundItem);
        }
        if (_musicItem) {
            _musicItem->setPosition(Vec2(size.width * 0.65f, size.height * 0.2f));
            menu->addChild(_musicItem);
        }
    }
    return true;
}

MenuItem* PauseDialog::getBackItem() const
{
    return _resumeItem;
}

// Gives the item two separate sprites of the same frame, because the pressed one is darkened to
// 170 of 255, about two thirds, and the normal one must keep its colours. The item's name follows
// the frame, so it tells which state is shown.
void PauseDialog::showSwitch(MenuItemSprite* item, bool on, const char* onFrame, const char* offFrame)
{
    if (!item) return;
    const char* frame = on ? onFrame : offFrame;
    if (Sprite* picture = UiFactory::createSprite(frame)) item->setNormalImage(picture);
    if (Sprite* pressed = UiFactory::createSprite(frame)) {
        pressed->setColor(Color3B(170, 170, 170));
        item->setSelectedImage(pressed);
    }
    item->setName(frame);
}

void PauseDialog::toggleSound()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    // Without a record there is no value to invert, so volume and picture stay as they were.
    if (!config) {
        STAGE_LOG_ERROR("PauseDialog: no settings record; the sound switch is not saved");
        return;
    }
    const bool on = !config->getTurnOnSound();
    config->setTurnOnSound(on);
    // A failed save is only logged; the switch still takes effect for the running game.
    if (!config->updateConfigInfo()) STAGE_LOG_ERROR("PauseDialog: the sound setting was not saved");
    AudioEngine* audio = AudioEngine::getInstance();
    // The volume is set before the click, so the click is heard when sound goes on and is silent
    // when it goes off. Effects still running are stopped last, and only when switching off.
    audio->setEffectsVolume(on ? 1.f : 0.f);
    UiFactory::playClick();
    showSwitch(_soundItem, on, SOUND_ON, SOUND_OFF);
    if (!on) audio->stopAllEffects();
}

void PauseDialog::toggleMusic()
{
    // The click is an effect, not music, so it can come first, and it plays even when no settings
    // record is found.
    UiFactory::playClick();
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!config) {
        STAGE_LOG_ERROR("PauseDialog: no settings record; the music switch is not saved");
        return;
    }
    const bool on = !config->getTurnOnMusic();
    config->setTurnOnMusic(on);
    if (!config->updateConfigInfo()) STAGE_LOG_ERROR("PauseDialog: the music setting was not saved");
    showSwitch(_musicItem, on, MUSIC_ON, MUSIC_OFF);
    // Music is muted through its volume rather than stopped, so switching it on only has to
    // restore the volume to 1.
    AudioEngine::getInstance()->setBackgroundMusicVolume(on ? 1.f : 0.f);
}
