#pragma once
// The level's head-up display along the top of the screen: lives with five
// hearts, coins, gems, ice creams, the score ("cup") and the time left, and
// the magnet and double-score indicators. It listens to the level score's
// change callbacks, so each number changes when its count does; the clock is
// refreshed every frame.
#include <string>

#include "engine/scene/Layer.h"

class LevelScore;

namespace stage {
class Label;
class Sprite;
}

class ScoreBoard : public stage::LayerColor {
public:
    static constexpr float BOARD_HEIGHT_PT = 30.f;
    // The life icon's top left corner from the visible top left.
    static constexpr float LEFT_PT = 15.f;
    static constexpr float TOP_GAP_PT = 5.f;
    static constexpr int HEART_COUNT = 5;
    // The indicators stand this far under the visible top (points).
    static constexpr float INDICATOR_BELOW_TOP_PT = 80.f;
    static constexpr float INDICATOR_LEFT_GAP_PT = 8.f;
    // With both on, the double-score indicator moves right by this share of
    // its width.
    static constexpr float INDICATOR_SHIFT_FACTOR = 0.7f;
    static constexpr const char* FONT = "fonts/font_bubble.fnt";

    // Listens to the process-wide level score.
    static ScoreBoard* create();
    bool init() override;
    ~ScoreBoard() override;

    // The seven change callbacks of the level score.
    void changeHeathPoint();
    void changeLife();
    void changeCoin();
    void changeKem();
    void changeGem();
    void changeScore();
    void updateBoosterIndicator();
    // Every frame: the time left.
    void updateScoreBoard();
    void hideScoreBoard();

    // The icons' places in world points: where collected items fly to.
    stage::Vec2 getIcPibPos() const;
    stage::Vec2 getIcCoinPos() const;
    stage::Vec2 getIcGemPos() const;
    stage::Vec2 getIcKemPos() const;
    stage::Vec2 getIcCupPos() const;

    // The hearts shown now.
    int getVisibleHearts() const;
    bool isMagnetIndicatorShown() const;
    bool isDoubleScoreIndicatorShown() const;
    stage::Sprite* getMagnetIndicator() const { return _magnet; }
    stage::Sprite* getDoubleScoreIndicator() const { return _double; }
    // The "hud" state section: the numbers as shown.
    std::string getStateJson() const;

protected:
    ScoreBoard() = default;

private:
    // An icon with anchor (0, 1) at `position` and a "%d" label right of it.
    stage::Sprite* addIcon(const char* frame, const stage::Vec2& position, stage::Label** label);
    static void showNumber(stage::Label* label, int value);
    static int shownNumber(const stage::Label* label);
    stage::Vec2 iconWorldPosition(const stage::Sprite* icon) const;

    LevelScore* _score = nullptr;
    stage::Sprite* _life = nullptr;
    stage::Label* _lifeLabel = nullptr;
    stage::Sprite* _hearts[HEART_COUNT] = {};
    stage::Sprite* _coin = nullptr;
    stage::Label* _coinLabel = nullptr;
    stage::Sprite* _gem = nullptr;
    stage::Label* _gemLabel = nullptr;
    stage::Sprite* _kem = nullptr;
    stage::Label* _kemLabel = nullptr;
    stage::Sprite* _cup = nullptr;
    stage::Label* _cupLabel = nullptr;
    stage::Sprite* _time = nullptr;
    stage::Label* _timeLabel = nullptr;
    stage::Sprite* _double = nullptr;
    stage::Sprite* _magnet = nullptr;
};
