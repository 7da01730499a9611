/*
 * Mirrors the level score in a row of icons and numbers. init() places the icons, registers the
 * board as the score's target with its callbacks, then calls each of them once for the first
 * values. From then on a callback reads its figure from _score and writes it into a label or
 * toggles sprites; the time has no callback and relies on updateScoreBoard() being called. A
 * picture or label that can't be made stays null, and the methods here check for that.
 * getStateJson() reads the labels back, so its numbers are those on show, not those the score
 * holds.
 */
#include "game/ScoreBoard.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "game/LevelScore.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// The hearts' x in the life icon's own points; all at this y.
const float HEART_X_PT[ScoreBoard::HEART_COUNT] = {6.f, 18.f, 30.f, 41.f, 53.f};
constexpr float HEART_Y_PT = 5.f;
// The other icons' offsets from the life icon's corner.
constexpr float COIN_X_PT = 90.f;
constexpr float GEM_X_PT = 190.f;
constexpr float KEM_X_PT = 280.f;
constexpr float CUP_X_PT = 370.f;
constexpr float TIME_X_PT = 460.f;
constexpr float ROW_DROP_PT = 5.f;
// A number stands this far right of its icon.
constexpr float LABEL_GAP_PT = 4.f;

} // namespace

ScoreBoard* ScoreBoard::create()
{
    auto* board = new ScoreBoard();
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

ScoreBoard::~ScoreBoard()
{
    // The level score outlives the board: it must not call a dead one.
    if (_score) {
        // A newer board may have taken the target over by now, and clearing it then would silence
        // that one. _score is null when init() failed before taking it.
        if (_score->getObjectTarget() == this) _score->setObjectTarget(nullptr);
        _score->release();
    }
}

bool ScoreBoard::init()
{
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0), visible.width, BOARD_HEIGHT_PT)) return false;
    // The board's bottom edge goes 30 points under the visible top, so y = 30 in the board is the
    // top of the visible area.
    setPosition(Vec2(origin.x, origin.y + visible.height - BOARD_HEIGHT_PT));

    // Icons are placed in the window's points; the board sits at its top.
    const Vec2 corner(LEFT_PT, BOARD_HEIGHT_PT - TOP_GAP_PT);
    // No label is asked for here, as addIcon() would put it right of the icon.
    _life = addIcon("icon_life.png", corner, nullptr);
    if (_life) {
        // The lives number sits inside the icon.
        _lifeLabel = Label::createWithBMFont(FONT, "0");
        if (_lifeLabel) {
            _lifeLabel->setPosition(Vec2(_life->getContentSize().width * 0.25f, _life->getContentSize().height * 0.6f));
            _life->addChild(_lifeLabel, 1);
        }
        for (int i = 0; i < HEART_COUNT; ++i) {
            _hearts[i] = UiFactory::createSprite("icon_life_tim.png");
            // The slot stays null, so the hearts after it keep their index and their place.
            if (!_hearts[i]) continue;
            _hearts[i]->setAnchorPoint(Vec2(0.f, 0.f));
            _hearts[i]->setPosition(Vec2(HEART_X_PT[i], HEART_Y_PT));
            _life->addChild(_hearts[i], 1);
        }
    }
    // In board points the corner is (15, 25), so the coin stands at x = 105 and the gem at (205,
    // 20), 5 points lower.
    _coin = addIcon("icon_coin.png", Vec2(corner.x + COIN_X_PT, corner.y), &_coinLabel);
    _gem = addIcon("icon_Gem.png", Vec2(corner.x + GEM_X_PT, corner.y - ROW_DROP_PT), &_gemLabel);
    _kem = addIcon("icon_kem.png", Vec2(corner.x + KEM_X_PT, corner.y - ROW_DROP_PT), &_kemLabel);
    _cup = addIcon("icon_cup.png", Vec2(corner.x + CUP_X_PT, corner.y - ROW_DROP_PT), &_cupLabel);
    _time = addIcon("icon_time.png", Vec2(corner.x + TIME_X_PT, corner.y - ROW_DROP_PT), &_timeLabel);

    _double = UiFactory::createSprite("icon_double_dung.png");
    _magnet = UiFactory::createSprite("icon_namcham_dung.png");
    for (Sprite* indicator : {_double, _magnet}) {
        if (!indicator) continue;
        indicator->setVisible(false);
        addChild(indicator);
    }

    _score = LevelScore::getInstance();
    // Held until the destructor's release(), so that _score stays valid for the board's whole
    // life.
    _score->retain();
    _score->setObjectTarget(this);
    _score->setChangeHeathCallback(static_cast<SEL_CallFunc>(&ScoreBoard::changeHeathPoint));
    _score->setChangeLifeCallback(static_cast<SEL_CallFunc>(&ScoreBoard::changeLife));
    _score->setChangeCoinCallback(static_cast<SEL_CallFunc>(&ScoreBoard::changeCoin));
    _score->setChangeKemCallback(static_cast<SEL_CallFunc>(&ScoreBoard::changeKem));
    _score->setChangeGemCallback(static_cast<SEL_CallFunc>(&ScoreBoard::changeGem));
    _score->setChangeScoreCallback(static_cast<SEL_CallFunc>(&ScoreBoard::changeScore));
    _score->setUpdateBoosterIndicatorCallback(static_cast<SEL_CallFunc>(&ScoreBoard::updateBoosterIndicator));

    // The figures the score already holds are drawn by hand, as the labels still read "0". These
    // calls use _score, so they must come after it is set.
    changeHeathPoint();
    changeLife();
    changeCoin();
    changeKem();
    changeGem();
    changeScore();
    updateBoosterIndicator();
    updateScoreBoard();
    return true;
}

Sprite* ScoreBoard::addIcon(const char* frame, const Vec2& position, Label** label)
{
    Sprite* icon = UiFactory::createSprite(frame);
    if (!icon) return nullptr;
    icon->setAnchorPoint(Vec2(0.f, 1.f));
    icon->setPosition(position);
    addChild(icon);
    if (label) {
        *label = Label::createWithBMFont(FONT, "0");
        if (*label) {
            (*label)->setAnchorPoint(Vec2(0.f, 0.5f));
            (*label)->setPosition(
                Vec2(icon->getContentSize().width + LABEL_GAP_PT, icon->getContentSize().height / 2.f));
            icon->addChild(*label, 1);
        }
    }
    return icon;
}

void ScoreBoard::showNumber(Label* label, int value)
{
    if (label) label->setString(std::to_string(value));
}

int ScoreBoard::shownNumber(const Label* label)
{
    // Reads the number back from the label's text; a missing label counts as 0.
    return label ? std::atoi(label->getString().c_str()) : 0;
}

void ScoreBoard::changeHeathPoint()
{
    const int hearts = _score->getHeathPoint();
    for (int i = 0; i < HEART_COUNT; ++i) {
        // Heart i needs i + 1 points: with 3 points, hearts 0 to 2 show and 3 and 4 hide. Above 5
        // points all five show and nothing more.
        if (_hearts[i]) _hearts[i]->setVisible(hearts >= i + 1);
    }
}

void ScoreBoard::changeLife()
{
    showNumber(_lifeLabel, _score->getLife());
}

void ScoreBoard::changeCoin()
{
    showNumber(_coinLabel, _score->getNumberCoin());
}

void ScoreBoard::changeKem()
{
    showNumber(_kemLabel, _score->getNumberKem());
}

void ScoreBoard::changeGem()
{
    showNumber(_gemLabel, _score->getNumberGem());
}

void ScoreBoard::changeScore()
{
    showNumber(_cupLabel, _score->pointAllObject());
}

void ScoreBoard::updateScoreBoard()
{
    // Only a changed number is laid out again.
    const std::string left = std::to_string(_score->getTimeDown());
    if (_timeLabel && _timeLabel->getString() != left) _timeLabel->setString(left);
}

void ScoreBoard::updateBoosterIndicator()
{
    // Both go off first, so a booster that has ended disappears without a branch of its own.
    if (_double) _double->setVisible(false);
    if (_magnet) _magnet->setVisible(false);
    const float magnetWidth = _magnet ? _magnet->getContentSize().width : 0.f;
    // The board's own points: its top is the visible top.
    const Vec2 q(magnetWidth / 2.f + INDICATOR_LEFT_GAP_PT, BOARD_HEIGHT_PT - INDICATOR_BELOW_TOP_PT);
    // q.y is 30 - 80 = -50, below the board's own area. With both pictures 40 wide, the magnet
    // goes to x = 20 + 8 = 28 and the double-score one to 28 + 0.7 * 40 = 56; without the magnet
    // on, it takes the place at 28 itself.
    const bool magnetOn = _score->getIsMagnet() && _magnet;
    if (magnetOn) {
        _magnet->setPosition(q);
        _magnet->setVisible(true);
    }
    if (_score->getFactor() > 1 && _double) {
        Vec2 p = q;
        if (magnetOn) p.x += INDICATOR_SHIFT_FACTOR * _double->getContentSize().width;
        _double->setPosition(p);
        _double->setVisible(true);
    }
}

void ScoreBoard::hideScoreBoard()
{
    setVisible(false);
}

int ScoreBoard::getVisibleHearts() const
{
    int shown = 0;
    for (Sprite* heart : _hearts) shown += heart && heart->isVisible() ? 1 : 0;
    return shown;
}

bool ScoreBoard::isMagnetIndicatorShown() const
{
    return _magnet && _magnet->isVisible();
}

bool ScoreBoard::isDoubleScoreIndicatorShown() const
{
    return _double && _double->isVisible();
}

Vec2 ScoreBoard::iconWorldPosition(const Sprite* icon) const
{
    // Without an icon, the point on the board's top edge at the life icon's x stands in.
    if (!icon) return convertToWorldSpace(Vec2(LEFT_PT, BOARD_HEIGHT_PT));
    // The icon is a direct child, so its position is in the board's points; with anchor (0, 1)
    // this is its top left corner, not its middle.
    return convertToWorldSpace(icon->getPosition());
}

Vec2 ScoreBoard::getIcPibPos() const
{
    return iconWorldPosition(_life);
}

Vec2 ScoreBoard::getIcCoinPos() const
{
    return iconWorldPosition(_coin);
}

Vec2 ScoreBoard::getIcGemPos() const
{
    return iconWorldPosition(_gem);
}

Vec2 ScoreBoard::getIcKemPos() const
{
    return iconWorldPosition(_kem);
}

Vec2 ScoreBoard::getIcCupPos() const
{
    return iconWorldPosition(_cup);
}

std::string ScoreBoard::getStateJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("lives");
    out.Int(shownNumber(_lifeLabel));
    out.Key("hearts");
    out.Int(getVisibleHearts());
    out.Key("coins");
    out.Int(shownNumber(_coinLabel));
    out.Key("gems");
    out.Int(shownNumber(_gemLabel));
    out.Key("ice_creams");
    out.Int(shownNumber(_kemLabel));
    out.Key("score");
    out.Int(shownNumber(_cupLabel));
    out.Key("time");
    out.Int(shownNumber(_timeLabel));
    out.Key("magnet");
    out.Bool(isMagnetIndicatorShown());
    out.Key("double_score");
    out.Bool(isDoubleScoreIndicatorShown());
    out.Key("visible");
    out.Bool(isVisible());
    out.EndObject();
    // The text is copied into the returned string before the buffer goes out of scope.
    return buffer.GetString();
}
