#pragma once
// The pause dialog: resume, back to the main menu, and the sound and music
// switches, each saved in the settings record as soon as it is touched.
#include "game/BaseDialog.h"

class PauseDialog : public BaseDialog {
public:
    static constexpr const char* SOUND_ON = "pause_voice_on.png";
    static constexpr const char* SOUND_OFF = "pause_voice_off.png";
    static constexpr const char* MUSIC_ON = "pause_music_on.png";
    static constexpr const char* MUSIC_OFF = "pause_music_off.png";

    static PauseDialog* create();
    bool init() override;

    void setResumeCallBack(const CloseCallBack& callback) { _resume = callback; }
    void setGoToMainMenuCallBack(const CloseCallBack& callback) { _goToMainMenu = callback; }

    // The switches as a press would flip them.
    void toggleSound();
    void toggleMusic();
    stage::MenuItemSprite* getSoundItem() const { return _soundItem; }
    stage::MenuItemSprite* getMusicItem() const { return _musicItem; }
    stage::MenuItem* getBackItem() const override;

protected:
    PauseDialog() = default;

private:
    void showSwitch(stage::MenuItemSprite* item, bool on, const char* onFrame, const char* offFrame);

    CloseCallBack _resume;
    CloseCallBack _goToMainMenu;
    stage::MenuItem* _resumeItem = nullptr;
    stage::MenuItemSprite* _soundItem = nullptr;
    stage::MenuItemSprite* _musicItem = nullptr;
};
