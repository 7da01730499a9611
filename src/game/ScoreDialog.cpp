/*
 * Counts a score up on screen and places a friends' table beside the panel. A derived dialog calls
 * initScoreDialog(), may add the table, and calls startCounting(); update() then adds
 * getCountStep() per frame and hands over to onCountFinished() at the total. Nothing here calls
 * finishAnimation(), so the derived class must, or the buttons stay disabled. Friends' scores come
 * by notification to refreshHighscore(), from initScoreDialog() until onExit().
 */
#include "game/ScoreDialog.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItem.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "friends/HighScoreTable.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// The table's area when its container picture is missing.
const Size FALLBACK_TABLE_SIZE(400.f, 220.f);
// Points between the panel's right edge and the table (or its backing).
const float TABLE_GAP_PT = 6.f;
// The connector lies across the gap, turned on its side.
const float CONNECTOR_ROTATION_DEG = 90.f;

} // namespace

bool ScoreDialog::initScoreDialog()
{
    if (!initDialog()) return false;
    // The observer holds a bare this, so it must be removed before the dialog dies; onExit() does
    // that. The call is virtual, so a derived refreshHighscore() runs.
    NotificationCenter::getInstance()->addObserver(this, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE,
                                                   [this](Ref* message) { refreshHighscore(message); });
    return true;
}

void ScoreDialog::setHighScoreLevel(int level)
{
    _highScoreLevel = level;
    if (_highScoreTable) _highScoreTable->setLevelID(level);
}

void ScoreDialog::addHighScoreTable(const std::string& backing, const std::string& connector)
{
    if (!_content) return;
    Sprite* container = UiFactory::createSprite("highscore_container_bg.png");
    const Size size = container ? container->getContentSize() : FALLBACK_TABLE_SIZE;
    _highScoreTable = HighScoreTable::create(size);
    if (!_highScoreTable) return;
    const Size panel = getPanelSize();
    Sprite* back = backing.empty() ? nullptr : UiFactory::createSprite(backing);
    // The larger of the two in each direction, so that neither the table nor its backing reaches
    // into the gap.
    const Size side = back ? Size(std::max(back->getContentSize().width, size.width),
                                  std::max(back->getContentSize().height, size.height))
                           : size;
    // Beside the panel, on its middle line, in the panel's own points.
    const Vec2 centre(panel.width + TABLE_GAP_PT + side.width * 0.5f, panel.height * 0.5f);
    if (back) {
        back->setPosition(centre);
        _content->addChild(back, 0);
    }
    if (!connector.empty()) {
        if (Sprite* joint = UiFactory::createSprite(connector)) {
            joint->setRotation(CONNECTOR_ROTATION_DEG);
            joint->setPosition(Vec2(panel.width + TABLE_GAP_PT * 0.5f, centre.y));
            _content->addChild(joint, 1);
        }
    }
    _highScoreTable->setPosition(Vec2(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f));
    _highScoreTable->setLevelID(_highScoreLevel);
    _content->addChild(_highScoreTable, 1);
    const float pairWidth = panel.width + TABLE_GAP_PT + side.width;
    const float visibleWidth = Director::getInstance()->getVisibleSize().width;
    if (pairWidth > visibleWidth)
        STAGE_LOG_WARN("ScoreDialog: the panel and the friends' table need %.0f points of %.0f", pairWidth,
                       visibleWidth);
    // With a panel 300 wide and a side of 400, the pair is 706 wide and the panel moves by -203,
    // half of the 406 added on its right.
    setPanelOffsetX(-(pairWidth - panel.width) * 0.5f);
}

void ScoreDialog::refreshHighscore(Ref* message)
{
    auto* social = dynamic_cast<SocialMessage*>(message);
    if (!social || social->getMessageType() != SOCIAL_MESSAGE_SUCCESS || !_highScoreTable) return;
    Vector<Ref*> friends;
    // A success without a list leaves friends empty, and the table is refreshed with none.
    if (auto* list = dynamic_cast<RefArray*>(social->getMessageContent())) {
        for (Ref* entry : *list) friends.pushBack(entry);
    }
    _highScoreTable->setFriends(friends);
    _highScoreTable->refresh();
}

void ScoreDialog::startCounting()
{
    _displayedScore = 0;
    _animationDone = false;
    setButtonsEnabled(false);
    // A call during a count starts it over from 0 but doesn't schedule update() twice.
    if (_counting) return;
    _counting = true;
    scheduleUpdate();
}

void ScoreDialog::update(float)
{
    if (!_counting) return;
    // The step must be above 0, or a positive total is never reached. With a total of 1000 and a
    // step of 300 the frames show 300, 600, 900, 1000.
    const int step = getCountStep();
    // The last step adds only what is left.
    _displayedScore = _totalScore - _displayedScore <= step ? _totalScore : _displayedScore + step;
    if (_totalScore < 0) _displayedScore = _totalScore;
    if (_scoreLabel) _scoreLabel->setString(std::to_string(_displayedScore));
    if (_displayedScore != _totalScore) return;
    // Cleared before the hook, so that onCountFinished() may call startCounting() and have
    // update() scheduled anew.
    _counting = false;
    unscheduleUpdate();
    onCountFinished();
}

void ScoreDialog::setButtonsEnabled(bool enabled)
{
    for (MenuItem* item : _buttons) item->setEnabled(enabled);
}

void ScoreDialog::finishAnimation()
{
    _animationDone = true;
    setButtonsEnabled(true);
    jni_callShowAdInterstitialWithDelay(INTERSTITIAL_DELAY_S);
}

void ScoreDialog::onExit()
{
    NotificationCenter::getInstance()->removeAllObservers(this);
    BaseDialog::onExit();
}
