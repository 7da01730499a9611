#include "game/ScoreDialog.h"

#include <string>

#include "engine/core/NotificationCenter.h"
#include "engine/core/RefArray.h"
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

} // namespace

bool ScoreDialog::initScoreDialog()
{
    if (!initDialog()) return false;
    NotificationCenter::getInstance()->addObserver(this, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE,
                                                   [this](Ref* message) { refreshHighscore(message); });
    return true;
}

void ScoreDialog::setHighScoreLevel(int level)
{
    _highScoreLevel = level;
    if (_highScoreTable) _highScoreTable->setLevelID(level);
}

void ScoreDialog::addHighScoreTable(const Vec2& centre)
{
    if (!_content) return;
    Sprite* container = UiFactory::createSprite("highscore_container_bg.png");
    const Size size = container ? container->getContentSize() : FALLBACK_TABLE_SIZE;
    _highScoreTable = HighScoreTable::create(size);
    if (!_highScoreTable) return;
    _highScoreTable->setPosition(Vec2(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f));
    _highScoreTable->setLevelID(_highScoreLevel);
    _content->addChild(_highScoreTable, 1);
}

void ScoreDialog::refreshHighscore(Ref* message)
{
    auto* social = dynamic_cast<SocialMessage*>(message);
    if (!social || social->getMessageType() != SOCIAL_MESSAGE_SUCCESS || !_highScoreTable) return;
    Vector<Ref*> friends;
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
    if (_counting) return;
    _counting = true;
    scheduleUpdate();
}

void ScoreDialog::update(float)
{
    if (!_counting) return;
    const int step = getCountStep();
    // The last step adds only what is left.
    _displayedScore = _totalScore - _displayedScore <= step ? _totalScore : _displayedScore + step;
    if (_totalScore < 0) _displayedScore = _totalScore;
    if (_scoreLabel) _scoreLabel->setString(std::to_string(_displayedScore));
    if (_displayedScore != _totalScore) return;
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
