#pragma once
// The popup before a level: the world's picture, the level's number, the stars
// and best score already earned, the friends' scores on it, and the two
// boosters the player may take in (the magnet and the double score). A booster
// the player owns is armed or disarmed by a tap; one the player lacks opens
// the buy popup. Play spends the armed boosters, switches them on for the
// level and opens the level through the loading scene.
#include <functional>
#include <string>

#include "engine/core/Callbacks.h"
#include "ui/BasePopup.h"

namespace stage {
class Label;
class MenuItem;
class RefArray;
class Sprite;
}

class ConfirmPlayPopup : public BasePopup {
public:
    enum ConfirmPlayPopupType {
        CONFIRM_PLAY_POPUP_TYPE_MAP = 1,
        CONFIRM_PLAY_POPUP_TYPE_GAME = 2,
    };
    static constexpr int MAGNET_TAG = 1;
    static constexpr int DOUBLE_SCORE_TAG = 2;
    static constexpr const char* BEST_SCORE_FONT = "VNI_LITHOS.TTF";
    static constexpr float BEST_SCORE_FONT_SIZE = 44.f;
    static constexpr const char* COUNT_FONT = "fonts/font_bubble.fnt";
    static constexpr const char* LEVEL_FONT = "fonts/title_score.fnt";
    // The level number stands this far right of the world picture and below
    // its centre line.
    static constexpr float LEVEL_LABEL_GAP_PT = 20.f;
    static constexpr float LEVEL_LABEL_DROP_PT = 8.f;

    // The popup the world map opens for a tapped level: added to a parent it
    // shows itself, filled for `level`; Play opens that level.
    static ConfirmPlayPopup* create(int level);
    // A hidden popup of a type (from the map or from the game), filled and
    // shown by showDialogWithLevel.
    static ConfirmPlayPopup* createWithType(int type);
    // Makes the game scene ask before the next level with this popup.
    static void installNextLevelEntry();

    void onEnter() override;
    void createBackgroundPopup() override;
    void createCloseIcon() override;
    void setListeners() override;

    void showDialogWithLevel(int level);
    void onClickBooster(stage::Ref* button);
    void onPlayButton(stage::Ref* sender);
    void refreshBooster();
    // Replaces what the close icon does (the game's way back to the map).
    void setButtonCloseClickHanler(stage::Ref* target, stage::SEL_MenuHandler handler);
    void setButtonCloseClickHanler(std::function<void()> handler) { _closeHandler = std::move(handler); }
    void closeDialog2(stage::Ref* sender);

    // The level's number as the popup writes it: "%02d" in worlds 1 and 2,
    // "%2d" in worlds 3 to 5, the plain number beyond.
    static std::string formatLevelNumber(int level, int worldId);

    // ---- what tests and the state file read
    int getType() const { return _type; }
    int getLevel() const { return _level; }
    bool getIsMagnetArmed() const { return _magnetArmed; }
    bool getIsDoubleScoreArmed() const { return _doubleArmed; }
    std::string getMagnetCountText() const;
    std::string getDoubleScoreCountText() const;
    std::string getLevelText() const;
    std::string getBestScoreText() const;
    int getShownStars() const;
    // Which of a booster's marks shows: "normal", "armed", "none".
    std::string getBoosterMark(int tag) const;
    // The friends' scores the game-services client answered for the level.
    stage::RefArray* getFriendScores() const { return _friendScores; }

    ~ConfirmPlayPopup() override;

protected:
    ConfirmPlayPopup() = default;

private:
    struct Booster {
        stage::MenuItem* button = nullptr;
        stage::Label* count = nullptr;
        stage::Sprite* normal = nullptr;
        stage::Sprite* armed = nullptr;
        stage::Sprite* missing = nullptr;
    };
    void buildBooster(Booster& booster, const char* frame, int tag, const stage::Vec2& at);
    void refreshOne(Booster& booster, int quantity, bool armed);
    void onFriendScores(stage::Ref* message);

    int _type = CONFIRM_PLAY_POPUP_TYPE_MAP;
    int _level = 0;
    bool _showOnEnter = false;
    bool _magnetArmed = false;
    bool _doubleArmed = false;
    bool _playing = false;
    Booster _magnet;
    Booster _double;
    stage::Sprite* _worldPicture = nullptr;
    stage::Label* _levelLabel = nullptr;
    stage::Label* _bestScoreLabel = nullptr;
    stage::Sprite* _stars[3] = {nullptr, nullptr, nullptr};
    stage::Node* _highScoreTable = nullptr;
    stage::RefArray* _friendScores = nullptr;
    std::function<void()> _closeHandler;
};
