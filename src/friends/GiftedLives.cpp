/*
 * Turns accepted gifts into lives within a daily limit and stores the result. compute is plain
 * arithmetic on the day's count; creditConfirmed feeds it the stored count and time, then writes
 * the new count and the wallet in one transaction. If storing fails, the earlier values are put
 * back in memory and -1 is returned. Otherwise the gain is returned, and it may be 0.
 */
#include "friends/GiftedLives.h"

#include <algorithm>

#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "data/PlayerInfo.h"
#include "data/Wallet.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "platform/JniBridge.h"
#include "platform/NotificationNames.h"
#include "ui/MobileUtils.h"

GiftedLives::Credit GiftedLives::compute(int receivedToday, bool lastWasToday, int listed)
{
    listed = std::max(0, listed);
    Credit credit;
    // On a new day the stored count is ignored and counting starts from zero.
    if (!lastWasToday) {
        credit.receivedToday = std::min(listed, DAILY_LIMIT);
        credit.gain = credit.receivedToday;
        return credit;
    }
    // If the limit were 10, with 8 received and 5 listed, the count would become 10 and the gain
    // 2.
    const int before = std::clamp(receivedToday, 0, DAILY_LIMIT);
    credit.receivedToday = std::min(before + listed, DAILY_LIMIT);
    credit.gain = credit.receivedToday - before;
    return credit;
}

int GiftedLives::creditConfirmed(int listed)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    if (!config) {
        STAGE_LOG_ERROR("GiftedLives: no configuration record; %d accepted lives not credited", listed);
        return -1;
    }
    const double now = MobileUtils::getCurrentTime();
    const Credit credit = compute(config->getLifeReceived(), MobileUtils::isToday(config->getLastReceiveLife()), listed);

    // Read before the setters run, because the failure branch restores these values.
    const int countBefore = config->getLifeReceived();
    const int livesBefore = Wallet::get(Wallet::Kind::Life);
    const double timeBefore = config->getLastReceiveLife();
    config->setLifeReceived(credit.receivedToday);
    config->setLastReceiveLife(now);
    bool stored = false;
    {
        DatabaseTransaction transaction;
        // The && chain stops at the first failure, so commit is reached only when both writes
        // succeeded. The transaction object ends with this block, before the failure branch runs.
        stored = config->updateConfigInfo() && Wallet::credit(Wallet::Kind::Life, credit.gain) && transaction.commit();
    }
    if (!stored) {
        config->setLifeReceived(countBefore);
        config->setLastReceiveLife(timeBefore);
        // The wallet's own write may have gone through before the commit failed.
        if (PlayerInfo* player = PlayerInfo::getInstance()) player->setLife(livesBefore);
        STAGE_LOG_ERROR("GiftedLives: %d accepted lives could not be stored; nothing credited", credit.gain);
        return -1;
    }
    STAGE_LOG_INFO("GiftedLives: %d gifts accepted, %d lives credited, %d received today", listed, credit.gain,
                   credit.receivedToday);
    if (credit.gain > 0) jni_callCancelNotifyFullLife();
    // Posted only once the credit is stored, and also when the gain is 0.
    stage::NotificationCenter::getInstance()->postNotification(UPDATE_INFO_WHEN_FILL_LIFE);
    return credit.gain;
}
