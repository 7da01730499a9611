#pragma once
// What the two end-of-level dialogs share: the level's figures (time left,
// deaths, reward, total score, stars), the score counted up frame by frame
// to the total with the buttons held until it is done, and the seam of the
// friends' high-score table of the level.
#include <string>
#include <vector>

#include "game/BaseDialog.h"

namespace stage {
class Label;
}
class HighScoreTable;

class ScoreDialog : public BaseDialog {
public:
    // Seconds between the end of the count and the interstitial.
    static constexpr float INTERSTITIAL_DELAY_S = 0.2f;

    int getTimeRemain() const { return _timeRemain; }
    void setTimeRemain(int seconds) { _timeRemain = seconds; }
    int getDieTimes() const { return _dieTimes; }
    void setDieTimes(int times) { _dieTimes = times; }
    int getReward() const { return _reward; }
    void setReward(int reward) { _reward = reward; }
    int getTotalScore() const { return _totalScore; }
    void setTotalScore(int score) { _totalScore = score; }
    int getNumberStar() const { return _numberStar; }
    void setNumberStar(int stars) { _numberStar = stars; }
    int getDisplayedScore() const { return _displayedScore; }
    // The count and its follow-up are over; the buttons answer.
    bool getIsAnimationDone() const { return _animationDone; }

    // The level whose friends' scores the table shows.
    void setHighScoreLevel(int level);
    int getHighScoreLevel() const { return _highScoreLevel; }
    // The friends' scores of the level arrived: with a message of type 1 the
    // table shows them.
    virtual void refreshHighscore(stage::Ref* message);
    HighScoreTable* getHighScoreTable() const { return _highScoreTable; }

    void update(float dt) override;
    void onExit() override;

protected:
    ScoreDialog() = default;
    bool initScoreDialog();
    // Score points added to the shown score each frame.
    virtual int getCountStep() const = 0;
    // The shown score reached the total.
    virtual void onCountFinished() = 0;
    void startCounting();
    void setButtonsEnabled(bool enabled);
    void finishAnimation();
    // The friends' table of the level beside the panel, on its right, on
    // the picture `backing` when one is named (and joined to the panel by
    // `connector`); the panel moves left so that the pair is centred on the
    // screen. The panel and its buttons are as tall as the screen allows,
    // so the table goes beside them, never under them.
    void addHighScoreTable(const std::string& backing = "", const std::string& connector = "");

    int _timeRemain = 0;
    int _dieTimes = 0;
    int _reward = 0;
    int _totalScore = 0;
    int _numberStar = 0;
    int _displayedScore = 0;
    int _animatedStar = 0;
    bool _animationDone = false;
    bool _counting = false;
    int _highScoreLevel = 0;
    HighScoreTable* _highScoreTable = nullptr;
    stage::Label* _scoreLabel = nullptr;
    std::vector<stage::MenuItem*> _buttons;
};
