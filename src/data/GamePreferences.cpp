/*
 * Maps named getters and setters onto UserDefault through four small helpers, with the default for
 * an unwritten key set in the getter or, for the countdown, by its caller. Nothing is cached here,
 * so each call goes to the preference store. countLostLifeForAdvertisement builds on these
 * accessors: its running count and its drawn limit both live in the store, not in members.
 */
#include "data/GamePreferences.h"

#include "engine/core/Random.h"
#include "engine/platform/UserDefault.h"
#include "platform/JniBridge.h"

using namespace stage;

namespace {

int readInt(const char* key, int defaultValue)
{
    return UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}

void writeInt(const char* key, int value)
{
    UserDefault::getInstance()->setIntegerForKey(key, value);
}

bool readBool(const char* key, bool defaultValue)
{
    return UserDefault::getInstance()->getBoolForKey(key, defaultValue);
}

void writeBool(const char* key, bool value)
{
    UserDefault::getInstance()->setBoolForKey(key, value);
}

} // namespace

int GamePreferences::getDatabaseVersion() { return readInt(DATABASE_VERSION_KEY, 1); }

int GamePreferences::getCountDownTimeInDay(int defaultValue) { return readInt(COUNT_DOWN_TIME_IN_DAY, defaultValue); }
void GamePreferences::setCountDownTimeInDay(int value) { writeInt(COUNT_DOWN_TIME_IN_DAY, value); }

int GamePreferences::getMaxTimesShownRateUs() { return readInt(MAX_TIMES_SHOWN_RATE_US_KEY, 0); }
void GamePreferences::setMaxTimesShownRateUs(int value) { writeInt(MAX_TIMES_SHOWN_RATE_US_KEY, value); }

int GamePreferences::getInLevelSceneTimesToCheckRateMe()
{
    return readInt(IN_LEVEL_SCENE_TIMES_TO_CHECK_RATE_ME_KEY, 0);
}
void GamePreferences::setInLevelSceneTimesToCheckRateMe(int value)
{
    writeInt(IN_LEVEL_SCENE_TIMES_TO_CHECK_RATE_ME_KEY, value);
}

bool GamePreferences::getInviteFriendBonusGiven() { return readBool(FACEBOOK_GET_INVITE_FRIEND_BONUS_KEY, false); }
void GamePreferences::setInviteFriendBonusGiven(bool given) { writeBool(FACEBOOK_GET_INVITE_FRIEND_BONUS_KEY, given); }
bool GamePreferences::getHelpFriendBonusGiven() { return readBool(FACEBOOK_GET_HELP_FRIEND_BONUS_KEY, false); }

int GamePreferences::getLostLifeNumberUpperLimit() { return readInt(LOST_LIFE_NUMBER_UPPER_LIMIT, 0); }
void GamePreferences::setLostLifeNumberUpperLimit(int value) { writeInt(LOST_LIFE_NUMBER_UPPER_LIMIT, value); }
int GamePreferences::getCountUpLostLife() { return readInt(COUNTUP_LOST_LIFE, 0); }
void GamePreferences::setCountUpLostLife(int value) { writeInt(COUNTUP_LOST_LIFE, value); }

bool GamePreferences::getFbNoticeDialogShown() { return readBool(FB_NOTICE_DIALOG_KEY, false); }
void GamePreferences::setFbNoticeDialogShown(bool shown) { writeBool(FB_NOTICE_DIALOG_KEY, shown); }
// Defaults to true, so the hint counts as pending until something writes false.
bool GamePreferences::getCheckTut() { return readBool(CHECK_TUT_KEY, true); }
void GamePreferences::setCheckTut(bool pending) { writeBool(CHECK_TUT_KEY, pending); }

// With a stored limit of 3 and a stored count of 2, this call counts 3, asks for the ad, draws a
// new limit and stores 0.
bool GamePreferences::countLostLifeForAdvertisement()
{
    int limit = getLostLifeNumberUpperLimit();
    // 0: no number drawn yet on this installation.
    if (limit == 0) {
        // The drawn limit is stored at once, so later calls count towards the same number instead
        // of drawing again.
        limit = randomInt(kFirstAdLostLivesMin, kFirstAdLostLivesMax);
        setLostLifeNumberUpperLimit(limit);
    }
    // The life being lost now is included before the comparison.
    int count = getCountUpLostLife() + 1;
    bool showAd = count >= limit;
    if (showAd) {
        setLostLifeNumberUpperLimit(randomInt(kNextAdLostLivesMin, kNextAdLostLivesMax));
        jni_callShowAdInterstitialWithDelay(kAdDelaySeconds);
        count = 0;
    }
    // Runs on both paths: it stores the raised count, or 0 after an ad so the next interval starts
    // afresh.
    setCountUpLostLife(count);
    return showAd;
}
