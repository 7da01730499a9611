/*
 * Lays out the panel for a completed level and plays its closing sequence. init places the star
 * backings, score label, buttons and friends' board, and showDialog resets the star counter,
 * starts the counting sound and begins the count. onCountFinished silences that sound and starts
 * animateNextStar, which calls itself again from the end of each star's action until _animatedStar
 * reaches the earned number, then hands over to finishAnimation. disableTouch and enableTouch work
 * apart from this chain and share _touchCover as their on/off state.
 */
#include "game/GameCompleteDialogv2.h"

#include <algorithm>
#include <tuple>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "ui/UiFactory.h"

using namespace stage;

namespace {

// One requester serves every dialog. As a local static it is built on first use, so it can be
// installed before a dialog exists; until then it is empty and showDialog skips it.
std::function<void(int)>& friendScoresRequester()
{
    static std::function<void(int)> requester;
    return requester;
}

const char* const STAR_GLOW_JSON = "spine/complete_star_lighting/complete-star.json";
const char* const STAR_GLOW_ATLAS = "spine/complete_star_lighting/complete-star.atlas";
const char* const STAR_GLOW_ANIMATION = "xoay";

} // namespace

GameCompleteDialogv2* GameCompleteDialogv2::create()
{
    auto* dialog = new GameCompleteDialogv2();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

void GameCompleteDialogv2::setFriendScoresRequester(std::function<void(int)> requester)
{
    friendScoresRequester() = std::move(requester);
}

std::string GameCompleteDialogv2::getStarSound(int star)
{
    static const char* const SOUNDS[MAX_STARS] = {"sync_assets/sound/StarOne.ogg", "sync_assets/sound/StarTwo.ogg",
                                                  "sync_assets/sound/StarThree.ogg"};
    // Stars count from 1, so star 3 reads SOUNDS[2]; 0 or 4 gives an empty name instead of reading
    // outside the array.
    return star >= 1 && star <= MAX_STARS ? SOUNDS[star - 1] : "";
}

bool GameCompleteDialogv2::init()
{
    UiFactory::loadSheet("gov_dialog.plist");
    UiFactory::loadSheet("table_highscore.plist");
    if (!initScoreDialog()) return false;
    setContent(UiFactory::createSprite("popup_background_06.png"));
    const Size size = getPanelSize();
    addPicture("gov_complete.png", Vec2(size.width * 0.5f, size.height * 0.88f));
    for (int i = 0; i < MAX_STARS; ++i) {
        // Puts the stars at 0.35, 0.5 and 0.65 of the width: on a panel 600 points wide they stand
        // at 210, 300 and 390, even about the middle.
        _starPlaces[i] = Vec2(size.width * (0.35f + 0.15f * i), size.height * 0.7f);
        addPicture("star_bg.png", _starPlaces[i], 2);
    }
    _scoreLabel = Label::createWithTTF("0", "VNI_LITHOS.TTF", 40.f);
    if (_scoreLabel && _content) {
        _scoreLabel->setPosition(Vec2(size.width * 0.5f, size.height * 0.45f));
        _content->addChild(_scoreLabel, 3);
    }
    for (auto [frame, callback, x] : {std::tuple{"gov_btn_share.png", &_share, 0.2f},
                                      std::tuple{"gov_btn_shop.png", &_goToShop, 0.4f},
                                      std::tuple{"gov_btn_retry.png", &_again, 0.6f},
                                      std::tuple{"gov_btn_next.png", &_next, 0.8f}}) {
        // The button keeps the address of the callback member, not a copy, so a callback set after
        // init is still the one called, and an unset one does nothing.
        CloseCallBack* slot = callback;
        if (MenuItemSprite* item = addButton(frame, Vec2(size.width * x, size.height * 0.15f), [slot] {
                if (*slot) (*slot)();
            }))
            _buttons.push_back(item);
    }
    // The friends' results of the level on their own board, beside the panel.
    addHighScoreTable("popup_background_07.png", "popup_connector.png");
    setButtonsEnabled(false);
    return true;
}

void GameCompleteDialogv2::showDialog(Ref*)
{
    AudioEngine::getInstance()->stopAllEffects();
    showDialogWithAdBanner(this);
    setHighScoreLevel(getHighScoreLevel());
    if (friendScoresRequester()) friendScoresRequester()(getHighScoreLevel());
    // Reset before startCounting, so the star chain begins at the first place even when the dialog
    // is shown again.
    _animatedStar = 0;
    _countingSound = UiFactory::playEffect(COUNTING_SOUND);
    startCounting();
}

void GameCompleteDialogv2::onCountFinished()
{
    if (_countingSound) AudioEngine::getInstance()->stopEffect(_countingSound);
    _countingSound = 0;
    animateNextStar();
}

void GameCompleteDialogv2::animateNextStar()
{
    // Keeps the index inside the three-element arrays: 5 earned stars become 3, and -1 becomes 0,
    // which goes straight to finishAnimation.
    const int stars = std::clamp(_numberStar, 0, MAX_STARS);
    if (_animatedStar >= stars || !_content) {
        finishAnimation();
        return;
    }
    // Counted before the picture is tried, so a missing picture moves on to the next star and the
    // direct recursion below ends.
    const int index = _animatedStar++;
    const float H = Director::getInstance()->getVisibleSize().height;
    Sprite* star = UiFactory::createSprite("star.png");
    if (!star) {
        animateNextStar();
        return;
    }
    _stars[index] = star;
    // The star starts large at half the screen's height (in panel points).
    const Vec2 place = _starPlaces[index];
    // Bottom edge of the panel, taking _content as centred on its position. Subtracting it turns a
    // screen height into a panel height: with H 720, the panel at 360 and 400 high, the edge is
    // 160, the start 200 and the rise 380.
    const float panelBottom = _content->getPositionY() - getPanelSize().height * 0.5f;
    star->setPosition(Vec2(place.x, H * 0.5f - panelBottom));
    star->setScale(STAR_START_SCALE);
    star->setOpacity(0);
    _content->addChild(star, 4);
    star->Node::setGlobalZOrder(getGlobalZOrder());
    const float rise = H * 0.75f - panelBottom;
    // The steps run one after another, 0.01 + 0.3 + 0.3 + 0.5 = 1.11 s a star, and the next star
    // is created only in the final call.
    star->runAction(Sequence::create(
        FadeIn::create(STAR_FADE_S), EaseIn::create(ScaleTo::create(STAR_SHRINK_S, 1.f), STAR_SHRINK_EASE_RATE),
        MoveTo::create(STAR_RISE_S, Vec2(place.x, rise)),
        EaseElasticOut::create(MoveTo::create(STAR_RETURN_S, place)), CallFunc::create([this, star, index] {
            // The glow is optional: without it the star still plays its sound and the chain goes
            // on. It loops behind the star as its child, so it follows the star.
            if (SkeletonAnimation* glow = SkeletonAnimation::createWithFile(STAR_GLOW_JSON, STAR_GLOW_ATLAS,
                                                                            STAR_GLOW_SCALE)) {
                glow->setPosition(Vec2(star->getContentSize().width * 0.5f, star->getContentSize().height * 0.5f));
                glow->setAnimation(0, STAR_GLOW_ANIMATION, true);
                star->addChild(glow, -1);
                glow->Node::setGlobalZOrder(getGlobalZOrder());
            }
            UiFactory::playEffect(getStarSound(index + 1));
            animateNextStar();
        }),
        nullptr));
}

void GameCompleteDialogv2::disableTouch()
{
    // A second cover would overwrite the pointer to the first, which enableTouch could then no
    // longer remove.
    if (_touchCover) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    Node* cover = nullptr;
    if (Sprite* shade = Sprite::create(SHADOW_FILE, Rect(0.f, 0.f, visible.width, visible.height))) {
        shade->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        cover = shade;
    } else {
        cover = LayerColor::create(Color4B(0, 0, 0, 0), visible.width, visible.height);
    }
    cover->setOpacity(0);
    cover->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(cover, 100);
    cover->Node::setGlobalZOrder(getGlobalZOrder());
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming the touch is what lets the listener swallow it; with false it would pass on to the
    // nodes below.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, cover);
    _touchCover = cover;
    if (_menu) _menu->setEnabled(false);
}

void GameCompleteDialogv2::enableTouch()
{
    // Without a cover the menu is left as it is, so an unmatched call cannot switch it on.
    if (!_touchCover) return;
    _touchCover->removeFromParent();
    _touchCover = nullptr;
    if (_menu) _menu->setEnabled(true);
}
