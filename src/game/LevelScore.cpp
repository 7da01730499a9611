/*
 * Keeps the tally of a level in play: what was picked up or killed, the points earned, and the
 * hearts, lives and wallet counts that change on the way. Objects are recorded as rows of marks
 * and added to a running score, from which kills, totals and stars are worked out on demand. The
 * change methods update a number and then notify one target through a member pointer, while
 * syncPlayerInfo and reset assign fields without notifying it.
 */
#include "game/LevelScore.h"

#include <algorithm>

#include "data/ConfigInfo.h"
#include "data/PlayerInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "game/WorldConfigInfo.h"

using namespace stage;

namespace {

const char* const LOST_HP_SOUND = "sync_assets/sound/LostHp.ogg";

bool isSoundOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnSound();
}

} // namespace

LevelScore* LevelScore::getInstance()
{
    static LevelScore* instance = nullptr;
    if (!instance) {
        instance = new LevelScore();
        instance->init();
    }
    return instance;
}

// The new object is autoreleased, so a caller that keeps it must retain it or give it a parent.
LevelScore* LevelScore::create()
{
    auto* score = new LevelScore();
    if (!score->init()) {
        delete score;
        return nullptr;
    }
    score->autorelease();
    return score;
}

bool LevelScore::init()
{
    return Node::init();
}

int LevelScore::getMark(GAME_OBJECT_TYPE_2 type)
{
    switch (type) {
    case GAME_OBJECT_TYPE_2_COIN:
        return 2;
    case GAME_OBJECT_TYPE_2_TREASURE_ROCK:
        return 1;
    case GAME_OBJECT_TYPE_2_BUG:
        return 45;
    case GAME_OBJECT_TYPE_2_SPINE_TURTLE:
        return 20;
    case GAME_OBJECT_TYPE_2_SPINE_PORCUPINE:
        return 30;
    case GAME_OBJECT_TYPE_2_POISON_BUTTERFLY:
        return 15;
    case GAME_OBJECT_TYPE_2_RED_FACE_MONKEY:
        return 35;
    case GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER:
        return 25;
    case GAME_OBJECT_TYPE_2_TEETH_FISH:
        return 50;
    case GAME_OBJECT_TYPE_2_LONG_XAY_DA:
    case GAME_OBJECT_TYPE_2_BRAKK_LAO_DAI_BOSS:
    case GAME_OBJECT_TYPE_2_TESK_DAI_CA_BOSS:
    case GAME_OBJECT_TYPE_2_VOMM_SAT_THU_BOSS:
    case GAME_OBJECT_TYPE_2_ZUV_SIEU_NHAN_BOSS:
        return 500;
    case GAME_OBJECT_TYPE_2_WEB:
        return 20;
    default:
        return 0;
    }
}

// Rows are keyed by kind and factor, so points stay tied to the factor in force when they were
// earned. Three coins at factor 2 share one row and add 3 * 2 * 2 = 12 points; one more coin at
// factor 1 opens a second row and adds 2. Kinds worth 0 points still get a row, so they can be
// counted.
void LevelScore::insertAnObject(GAME_OBJECT_TYPE_2 type, int count)
{
    auto entry = std::find_if(_marks.begin(), _marks.end(), [&](const GAME_OBJECT_MARK& mark) {
        return mark.type == type && mark.factor == _factor;
    });
    const int mark = getMark(type);
    if (entry != _marks.end()) {
        entry->count += count;
    } else {
        _marks.push_back(GAME_OBJECT_MARK{type, count, mark, _factor});
    }
    _score += static_cast<float>(count * _factor * mark);
    updateScore();
}

int LevelScore::getKills() const
{
    int kills = 0;
    for (const GAME_OBJECT_MARK& mark : _marks) {
        if (isEnemyType(mark.type)) kills += mark.count;
    }
    return kills;
}

int LevelScore::getKills(GAME_OBJECT_TYPE_2 type) const
{
    if (!isEnemyType(type)) return 0;
    int kills = 0;
    for (const GAME_OBJECT_MARK& mark : _marks) {
        if (mark.type == type) kills += mark.count;
    }
    return kills;
}

int LevelScore::pointAnObject(GAME_OBJECT_TYPE_2 type) const
{
    int points = 0;
    for (const GAME_OBJECT_MARK& mark : _marks) {
        // The mark and factor come from the row, so changing the factor later does not alter
        // points already earned.
        if (mark.type == type) points += mark.count * mark.mark * mark.factor;
    }
    return points;
}

int LevelScore::pointAllObject() const
{
    return static_cast<int>(_score);
}

int LevelScore::getTimeDown() const
{
    // Overrunning the clock counts as 0, never as negative time that would lower the total score.
    if (_completeTime > _totalTime) return 0;
    return static_cast<int>(_totalTime - _completeTime);
}

int LevelScore::getTotalScore() const
{
    // With 800 points, 100 seconds left and one death this gives 800 + 200 - 100 = 900. There is
    // no floor, so many deaths can make it negative.
    return pointAllObject() + 2 * getTimeDown() - DEATH_PENALTY_POINTS * _countTimedie;
}

int LevelScore::getStar() const
{
    // The time bonus is left out here, so stars depend on the score and deaths alone.
    return WorldConfigInfo::getInstance()->getStar(pointAllObject() - DEATH_PENALTY_POINTS * _countTimedie,
                                                   _currentWorld, _currentLevel);
}

void LevelScore::changeNumberBlood(int delta)
{
    const int old = _heathPoint;
    // A count already above the maximum, which the plain setter can store, ignores the delta and
    // is just cut to 5 below.
    if (old <= MAX_HEATH_POINT) _heathPoint = old + delta;
    _heathPoint = std::clamp(_heathPoint, 0, MAX_HEATH_POINT);
    // Counts what was really taken after clamping: a hit of 5 on 3 hearts adds 3.
    if (_heathPoint < old) _heartsLost += old - _heathPoint;
    if (_heathPoint != old) call(_changeHeath);
    // The hit sound is skipped when the last heart goes.
    if (delta < 0 && _heathPoint > 0 && isSoundOn()) AudioEngine::getInstance()->playEffect(LOST_HP_SOUND);
}

void LevelScore::changeNumberLife(int delta)
{
    _life = std::max(0, _life + delta);
    call(_changeLife);
}

void LevelScore::changeNumberKem(int delta)
{
    _numberKem += delta;
    call(_changeKem);
}

void LevelScore::changeNumberGem(int delta)
{
    _numberGem += delta;
    call(_changeGem);
}

void LevelScore::changeNumberCoin(int delta)
{
    _numberCoin += delta;
    call(_changeCoin);
}

void LevelScore::updateScore()
{
    call(_changeScore);
}

void LevelScore::updateBoosterIndicator()
{
    call(_updateBoosterIndicator);
}

void LevelScore::syncPlayerInfo()
{
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!player) {
        STAGE_LOG_WARN("LevelScore::syncPlayerInfo: no player record; the wallet stays as it is");
        return;
    }
    _life = player->getLife();
    _heathPoint = player->getHp();
    _numberGem = player->getGem();
    _numberCoin = player->getCoin();
    _numberKem = player->getIceCream();
    _numberMagnet = player->getMagnet();
    _numberX2 = player->getX2Score();
}

// Hearts, wallet counts, total time and the current world and level are kept, so a replay goes on
// with them.
void LevelScore::reset()
{
    _completeTime = 0.f;
    _life = DEFAULT_LIFE;
    _countTimedie = 0;
    _saveMeTimes = 0;
    _score = 0.f;
    _isMagnet = false;
    _factor = 1;
    _marks.clear();
    _heartsLost = 0;
}

void LevelScore::call(SEL_CallFunc member)
{
    if (_objectTarget && member) (_objectTarget->*member)();
}
