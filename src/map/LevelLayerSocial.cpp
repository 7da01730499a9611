/*
 * Draws friends' markers and runs the pop-ups and reward flights of the map layer. Markers share
 * one tag under _contentNode, so showFriendLevels clears the old ones and getFriendMarkers finds
 * the current ones without a separate list. The rating question is steered by stored counters:
 * checkToShowRateMe reads them, and its two answers, rateMeLater and rateMe, move the count that
 * decides whether it is asked again. The gem flight ends in finishAnimReward, which pays the
 * bonus; the life flight is display only.
 */
#include "map/LevelLayer.h"

// The world map's friends (their pictures at the levels they reached), the
// world unlock, the rating question and the rewards for inviting friends.

#include "data/GamePreferences.h"
#include "data/Wallet.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/RefArray.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "game/InfoDialog.h"
#include "map/LevelLayerShared.h"
#include "platform/JniBridge.h"
#include "social/FileDownload.h"
#include "social/FriendLevel.h"
#include "ui/MobileUtils.h"
#include "ui/UiFactory.h"

using namespace stage;
using namespace levelmap;

namespace {

const char* const RATE_CATEGORY = "RateUsPopupCategory";
// Both starts are relative to the visible area; _visibleOrigin is added when the icon is placed.
const Vec2 GEM_REWARD_START(145.f, 180.f);
const Vec2 LIFE_REWARD_START(145.f, 110.f);

} // namespace

// ---- friends ----

// The placeholder, and for a Facebook id the player's picture once it is
// downloaded (or read from the cache), sized in pixels.
Node* LevelLayer::createAvatarPicture(const std::string& fbId, const char* placeholder)
{
    FileDownload* picture = FileDownload::create(placeholder);
    if (!picture || fbId.empty()) return picture;
    // The bounding box is in points, the requested picture in pixels: a 50 x 50 point placeholder
    // at a scale factor of 2 asks for 100 x 100.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Size box = picture->getBoundingBox().size;
    const Size pixels(box.width * scale, box.height * scale);
    picture->setFileId(fbId);
    picture->setUrl(MobileUtils::getAvatarUrl(fbId, pixels));
    picture->setDimension(pixels);
    picture->setMessageIdIfHas();
    picture->display();
    return picture;
}

Sprite* LevelLayer::createAvatarBorder(const std::string& fbId, int avatarTag, const char* placeholder)
{
    Sprite* border = UiFactory::createSprite(MARKER_FRAME);
    if (!border) return nullptr;
    if (Node* avatar = createAvatarPicture(fbId, placeholder)) {
        avatar->setTag(avatarTag);
        const Size size = border->getContentSize();
        avatar->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        // The negative order puts the picture beneath the frame, whose edge then overlaps it.
        border->addChild(avatar, -1);
    }
    return border;
}

// An argument that is not a RefArray returns before anything is removed, so the old markers stay;
// an empty array clears them all.
void LevelLayer::showFriendLevels(Ref* friendLevels)
{
    auto* list = dynamic_cast<RefArray*>(friendLevels);
    if (!list) return;
    // Each answer carries every friend so far: the last answer's markers go.
    while (Node* old = _contentNode->getChildByTag(FRIEND_MARKER_TAG)) old->removeFromParentAndCleanup(true);
    const int last = getLastLevel();
    for (Ref* entry : *list) {
        auto* friendLevel = dynamic_cast<FriendLevel*>(entry);
        if (!friendLevel) continue;
        const int level = friendLevel->getLevel();
        Vec2 point;
        // The range is tested first, so getLevelPoint is asked only about levels 1 to last, and it
        // fills the point used below. One bad entry is skipped without losing the rest.
        if (level < 1 || level > last || !getLevelPoint(level, point)) {
            STAGE_LOG_WARN("LevelLayer: a friend's level %d is not on the map; skipped", level);
            continue;
        }
        if (Sprite* border = createAvatarBorder(friendLevel->getFbId(), FRIEND_AVATAR_TAG, FRIEND_AVATAR_PICTURE)) {
            border->setPosition(point);
            _contentNode->addChild(border, Z_FRIEND, FRIEND_MARKER_TAG);
        }
    }
}

// Looks at direct children only. The pointers are borrowed: the next showFriendLevels removes
// these nodes, so the result should not be kept across it.
std::vector<Node*> LevelLayer::getFriendMarkers() const
{
    std::vector<Node*> markers;
    for (Node* child : _contentNode->getChildren())
        if (child->getTag() == FRIEND_MARKER_TAG) markers.push_back(child);
    return markers;
}

// ---- unlock, rating, rewards ----

void LevelLayer::UnlockAnima()
{
    if (!_unlockedWorldLock) return;
    UiFactory::playEffect(UNLOCK_SOUND);
    // Grows first and fades afterwards; the lock is still attached when the sequence ends, only
    // fully transparent.
    _unlockedWorldLock->runAction(Sequence::create(ScaleTo::create(LOCK_GROW_SECONDS, LOCK_GROW_SCALE),
                                                   FadeOut::create(LOCK_FADE_SECONDS), nullptr));
}

void LevelLayer::checkToShowRateMe()
{
    // These two tests come before the counter is touched, so visits are counted only for a player
    // who has got far enough and may still be asked.
    if (GamePreferences::getMaxTimesShownRateUs() >= RATE_MAX_SHOWN) return;
    if (maxLevel() < RATE_MIN_MAX_LEVEL) return;
    const int visits = GamePreferences::getInLevelSceneTimesToCheckRateMe();
    // With a spacing of 3, for example, visits that find 0, 1 and 2 only count up, and the fourth
    // finds 3 and asks.
    if (visits <= RATE_VISITS_BETWEEN - 1) {
        GamePreferences::setInLevelSceneTimesToCheckRateMe(visits + 1);
        return;
    }
    // Reset before the dialog is built, so a failed build also waits a full round before the next
    // try.
    GamePreferences::setInLevelSceneTimesToCheckRateMe(0);
    if (_rateDialog) _rateDialog->removeFromParentAndCleanup(true);
    _rateDialog = InfoDialog::create(InfoDialog::INFO_DIALOG_TYPE_RATE, "");
    if (!_rateDialog) {
        STAGE_LOG_ERROR("LevelLayer: the rating question could not be built");
        return;
    }
    _rateDialog->setNoCallBack([this] { rateMeLater(); });
    _rateDialog->setYesCallBack([this] { rateMe(); });
    addChild(_rateDialog, Z_POPUP);
    _rateDialog->showDialog(nullptr);
}

// Only an answer raises the count: a dialog replaced unanswered by checkToShowRateMe costs
// nothing. Once the count reaches RATE_MAX_SHOWN the question stops.
void LevelLayer::rateMeLater()
{
    if (_rateDialog) _rateDialog->removeFromParentAndCleanup(true);
    _rateDialog = nullptr;
    GamePreferences::setMaxTimesShownRateUs(GamePreferences::getMaxTimesShownRateUs() + 1);
    jni_analytics_send_event(RATE_CATEGORY, "Later", "", 1);
}

void LevelLayer::rateMe()
{
    if (_rateDialog) _rateDialog->removeFromParentAndCleanup(true);
    _rateDialog = nullptr;
    // Jumps straight to the limit, so the first test in checkToShowRateMe ends every later call.
    GamePreferences::setMaxTimesShownRateUs(RATE_MAX_SHOWN);
    jni_callOpenURL(RATE_STORE_URL);
    jni_analytics_send_event(RATE_CATEGORY, "Yes", "", 1);
}

void LevelLayer::animGemFacebookReward()
{
    Sprite* gem = UiFactory::createSprite(GEM_ICON);
    // Without a picture there is no flight, but the bonus is still paid, which is why
    // finishAnimReward accepts null.
    if (!gem) {
        finishAnimReward(nullptr);
        return;
    }
    gem->setPosition(GEM_REWARD_START + _visibleOrigin);
    addChild(gem, Z_REWARD);
    // The end point is 140 points in from the right edge and 20 below the top: (340, 300) on a 480
    // x 320 screen, before the origin is added.
    const Vec2 to = Vec2(_screenSize.width - 140.f, _screenSize.height - 20.f) + _visibleOrigin;
    gem->runAction(Sequence::create(MoveTo::create(REWARD_FLY_SECONDS, to),
                                    CallFunc::create([this, gem] { finishAnimReward(gem); }), nullptr));
}

void LevelLayer::finishAnimReward(Node* icon)
{
    if (_inviteNotice) {
        _inviteNotice->removeFromParentAndCleanup(true);
        _inviteNotice = nullptr;
    }
    // The preference is set first: a reward that was stored is never given
    // twice, even if the wallet write fails and is logged.
    if (!GamePreferences::getInviteFriendBonusGiven()) {
        GamePreferences::setInviteFriendBonusGiven(true);
        if (!Wallet::credit(Wallet::Kind::Gem, INVITE_REWARD_GEMS))
            STAGE_LOG_ERROR("LevelLayer: the invitation reward of %d gems was not stored", INVITE_REWARD_GEMS);
    }
    // Reached on every path, also when the bonus had been given earlier and nothing was credited.
    updateInfoMenu();
    if (icon) icon->removeFromParentAndCleanup(true);
}

// Changes no stock: the icon flies to the upper left and removes itself, and a missing picture
// simply means no flight.
void LevelLayer::animLifeFacebookReward()
{
    Sprite* life = UiFactory::createSprite(LIFE_ICON);
    if (!life) return;
    life->setPosition(LIFE_REWARD_START + _visibleOrigin);
    addChild(life, Z_REWARD);
    const Vec2 to = Vec2(40.f, _screenSize.height - 20.f) + _visibleOrigin;
    life->runAction(Sequence::create(MoveTo::create(REWARD_FLY_SECONDS, to), RemoveSelf::create(), nullptr));
}
