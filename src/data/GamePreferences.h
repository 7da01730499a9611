#pragma once
// The small counters and one-time flags kept in the preference store rather
// than the game database, each read with its own default, and the cadence of
// interstitial advertisements between lost lives.

inline constexpr const char* DATABASE_VERSION_KEY = "DATABASE_VERSION_KEY";
inline constexpr const char* COUNT_DOWN_TIME_IN_DAY = "COUNT_DOWN_TIME_IN_DAY";
inline constexpr const char* MAX_TIMES_SHOWN_RATE_US_KEY = "MAX_TIMES_SHOWN_RATE_US_KEY";
inline constexpr const char* IN_LEVEL_SCENE_TIMES_TO_CHECK_RATE_ME_KEY = "IN_LEVEL_SCENE_TIMES_TO_CHECK_RATE_ME_KEY";
inline constexpr const char* FACEBOOK_GET_INVITE_FRIEND_BONUS_KEY = "FACEBOOK_GET_INVITE_FRIEND_BONUS_KEY";
inline constexpr const char* FACEBOOK_GET_HELP_FRIEND_BONUS_KEY = "FACEBOOK_GET_HELP_FRIEND_BONUS_KEY";
inline constexpr const char* LOST_LIFE_NUMBER_UPPER_LIMIT = "LOST_LIFE_NUMBER_UPPER_LIMIT";
inline constexpr const char* COUNTUP_LOST_LIFE = "COUNTUP_LOST_LIFE";
inline constexpr const char* FB_NOTICE_DIALOG_KEY = "fb_notice_dialog";
inline constexpr const char* CHECK_TUT_KEY = "checkTut";

class GamePreferences {
public:
    // Lives lost before the first interstitial: drawn from this range.
    static constexpr int kFirstAdLostLivesMin = 3;
    static constexpr int kFirstAdLostLivesMax = 5;
    // Lives lost between two later interstitials.
    static constexpr int kNextAdLostLivesMin = 2;
    static constexpr int kNextAdLostLivesMax = 4;
    // Seconds between the lost life and the interstitial.
    static constexpr float kAdDelaySeconds = 0.2f;

    // Version of the installed database; 1 when never written.
    static int getDatabaseVersion();

    // Full-life countdowns started: read with 0 when counting up and with 1
    // when computing the remaining time, so the caller names the default.
    static int getCountDownTimeInDay(int defaultValue);
    static void setCountDownTimeInDay(int value);

    static int getMaxTimesShownRateUs();
    static void setMaxTimesShownRateUs(int value);
    static int getInLevelSceneTimesToCheckRateMe();
    static void setInLevelSceneTimesToCheckRateMe(int value);

    static bool getInviteFriendBonusGiven();
    static void setInviteFriendBonusGiven(bool given);
    static bool getHelpFriendBonusGiven();

    static int getLostLifeNumberUpperLimit();
    static void setLostLifeNumberUpperLimit(int value);
    static int getCountUpLostLife();
    static void setCountUpLostLife(int value);

    static bool getFbNoticeDialogShown();
    static void setFbNoticeDialogShown(bool shown);
    // True while the checkpoint tutorial hint is still to be shown.
    static bool getCheckTut();
    static void setCheckTut(bool pending);

    // Called each time a life is lost without ending the level: counts it and,
    // when the drawn number of lost lives is reached, asks the host for an
    // interstitial 0.2 s later and draws the next number. True when it asked.
    static bool countLostLifeForAdvertisement();
};
