#pragma once
// Lives friends sent: how many of the accepted gifts count under the daily
// limit, and crediting them once the server has confirmed that it marked
// them received. The day's count and the time of the credit are stored in
// the same write as the lives, so a restart can neither forget the count nor
// credit the same gifts twice.
class GiftedLives {
public:
    // Gifted lives a player can receive in one (UTC) day.
    static constexpr int DAILY_LIMIT = 5;

    struct Credit {
        int receivedToday = 0;  // the day's count after the credit
        int gain = 0;           // lives to add now
    };

    // `listed` gifts accepted when `receivedToday` were received already on
    // the day of the last credit, which is today or not.
    static Credit compute(int receivedToday, bool lastWasToday, int listed);

    // Credits `listed` confirmed gifts: the day's count and the time go to
    // the configuration record and the gain to the wallet, in one transaction.
    // Withdraws the full-lives reminder when lives came, and announces the
    // change (UPDATE_INFO_WHEN_FILL_LIFE). The lives gained, or -1 when
    // nothing could be stored (nothing is changed then).
    static int creditConfirmed(int listed);
};
