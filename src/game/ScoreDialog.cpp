#include "game/ScoreDialog.h"

#include <string>

#include "engine/core/NotificationCenter.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItem.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"

using namespace stage;

bool ScoreDialog::initScoreDialog()
{
    if (!initDialog()) return false;
    NotificationCenter::getInstance()->addObserver(this, FACEBOOK_GET_FRIEND_BY_LEVELID_MESSAGE,
                                                   [this](Ref* message) { refreshHighscore(message); });
    return true;
}

void ScoreDialog::refreshHighscore(Ref* message)
{
    auto* social = dynamic_cast<SocialMessage*>(message);
    if (!social || social->getMessageType() != SOCIAL_MESSAGE_SUCCESS) return;
    // The friends' table of the level is filled here once it exists.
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
