#pragma once
// The running level's state and the wallet in play: lives, hearts, coins, ice
// creams, gems, kills and pick-ups, score, clock and boosters. One instance
// serves the whole process (the HUD, dialogs, objects and records read it);
// the score board installs the callbacks it wants after each change.
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/scene/Node.h"
#include "game/GameObjectTypes.h"

class LevelScore : public stage::Node {
public:
    static constexpr float DEFAULT_TOTAL_TIME_S = 1000.f;
    static constexpr int DEFAULT_LIFE = 2;
    static constexpr int DEFAULT_KEM = 20;
    static constexpr int DEFAULT_GEM = 10;
    static constexpr int MAX_HEATH_POINT = 5;
    // Points taken off the star and total scores for each death.
    static constexpr int DEATH_PENALTY_POINTS = 100;
    static constexpr int LEVEL_SCORE_POINTS = 1000;
    static constexpr int LEVELS_PER_WORLD = 10;

    // Created on first use and kept for the process.
    static LevelScore* getInstance();
    // An instance of its own, not the shared one.
    static LevelScore* create();
    bool init() override;

    // Records `count` objects of a kind at the current factor and adds
    // their points.
    void insertAnObject(GAME_OBJECT_TYPE_2 type, int count);
    // Enemies killed this level (every kind from 25 to 40 that was
    // recorded), and those of one kind.
    int getKills() const;
    int getKills(GAME_OBJECT_TYPE_2 type) const;
    // Hearts taken from the hero this level (what a heal gave back is not
    // subtracted).
    int getHeartsLost() const { return _heartsLost; }
    // Points earned from one kind, every factor together.
    int pointAnObject(GAME_OBJECT_TYPE_2 type) const;
    // The score, truncated.
    int pointAllObject() const;
    // Points per object of a kind (0 for kinds that score nothing).
    static int getMark(GAME_OBJECT_TYPE_2 type);
    // 0 to 3 by the level's thresholds, after the death penalty.
    int getStar() const;
    // Whole seconds left on the clock.
    int getTimeDown() const;
    // The score, twice the seconds left, less the death penalty.
    int getTotalScore() const;
    int getLevelScore() const { return LEVEL_SCORE_POINTS; }

    // Hearts, kept in 0..5.
    void changeNumberBlood(int delta);
    // Lives, never below 0.
    void changeNumberLife(int delta);
    void changeNumberKem(int delta);
    void changeNumberGem(int delta);
    void changeNumberCoin(int delta);
    void changeCompleteTime(float seconds) { _completeTime += seconds; }
    void updateScore();
    void updateBoosterIndicator();

    // Wallet, lives, hearts and boosters from the stored player record.
    void syncPlayerInfo();
    // What a finished or abandoned level leaves: clock, lives, deaths, offers,
    // score, boosters and marks back to their start.
    void reset();

    const std::vector<GAME_OBJECT_MARK>& getMarks() const { return _marks; }

    float getScore() const { return _score; }
    void setScore(float score) { _score = score; }
    float getTotalTime() const { return _totalTime; }
    void setTotalTime(float seconds) { _totalTime = seconds; }
    float getCompleteTime() const { return _completeTime; }
    void setCompleteTime(float seconds) { _completeTime = seconds; }
    int getLife() const { return _life; }
    void setLife(int life) { _life = life; }
    int getNumberKem() const { return _numberKem; }
    void setNumberKem(int count) { _numberKem = count; }
    int getNumberGem() const { return _numberGem; }
    void setNumberGem(int count) { _numberGem = count; }
    int getNumberCoin() const { return _numberCoin; }
    void setNumberCoin(int count) { _numberCoin = count; }
    int getNumberMagnet() const { return _numberMagnet; }
    void setNumberMagnet(int count) { _numberMagnet = count; }
    int getNumberX2() const { return _numberX2; }
    void setNumberX2(int count) { _numberX2 = count; }
    int getHeathPoint() const { return _heathPoint; }
    void setHeathPoint(int hearts) { _heathPoint = hearts; }
    int getFactor() const { return _factor; }
    void setFactor(int factor) { _factor = factor; }
    bool getIsMagnet() const { return _isMagnet; }
    void setIsMagnet(bool on) { _isMagnet = on; }
    int getCountTimedie() const { return _countTimedie; }
    void setCountTimedie(int count) { _countTimedie = count; }
    int getSaveMeTimes() const { return _saveMeTimes; }
    void setSaveMeTimes(int times) { _saveMeTimes = times; }
    int getCurrentWorld() const { return _currentWorld; }
    void setCurrentWorld(int world) { _currentWorld = world; }
    int getCurrentLevel() const { return _currentLevel; }
    void setCurrentLevel(int level) { _currentLevel = level; }

    // The receiver of the change callbacks (the score board); not retained.
    void setObjectTarget(stage::Ref* target) { _objectTarget = target; }
    stage::Ref* getObjectTarget() const { return _objectTarget; }
    void setChangeHeathCallback(stage::SEL_CallFunc member) { _changeHeath = member; }
    void setChangeLifeCallback(stage::SEL_CallFunc member) { _changeLife = member; }
    void setChangeCoinCallback(stage::SEL_CallFunc member) { _changeCoin = member; }
    void setChangeKemCallback(stage::SEL_CallFunc member) { _changeKem = member; }
    void setChangeGemCallback(stage::SEL_CallFunc member) { _changeGem = member; }
    void setChangeScoreCallback(stage::SEL_CallFunc member) { _changeScore = member; }
    void setUpdateBoosterIndicatorCallback(stage::SEL_CallFunc member) { _updateBoosterIndicator = member; }

protected:
    LevelScore() = default;

private:
    void call(stage::SEL_CallFunc member);

    float _score = 0.f;
    float _totalTime = DEFAULT_TOTAL_TIME_S;
    float _completeTime = 0.f;
    int _life = DEFAULT_LIFE;
    int _numberKem = DEFAULT_KEM;
    int _numberGem = DEFAULT_GEM;
    int _numberCoin = 0;
    int _numberMagnet = 0;
    int _numberX2 = 0;
    int _heathPoint = MAX_HEATH_POINT;
    int _heartsLost = 0;
    int _factor = 1;
    bool _isMagnet = false;
    int _countTimedie = 0;
    int _saveMeTimes = 0;
    int _currentWorld = 1;
    int _currentLevel = 1;
    std::vector<GAME_OBJECT_MARK> _marks;
    stage::Ref* _objectTarget = nullptr;
    stage::SEL_CallFunc _changeHeath = nullptr;
    stage::SEL_CallFunc _changeLife = nullptr;
    stage::SEL_CallFunc _changeCoin = nullptr;
    stage::SEL_CallFunc _changeKem = nullptr;
    stage::SEL_CallFunc _changeGem = nullptr;
    stage::SEL_CallFunc _changeScore = nullptr;
    stage::SEL_CallFunc _updateBoosterIndicator = nullptr;
};
