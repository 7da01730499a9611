/*
 * Builds the map's tappable pictures and animates them with scale actions. A tap runs selected,
 * whose sequence grows the item, shrinks it back and in its last step calls activate and then
 * unselected, so the callback fires after the animation and not at the touch. The _selected and
 * _hovered flags keep a running tap or hover from being started again. The scale animations share
 * one tag, so a new one replaces the one before.
 */
#include "map/LevelItem.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "ui/UiFactory.h"
#include "ui/UiStateReport.h"

using namespace stage;

namespace {

// How far a hovered icon gives under the finger, per axis.
constexpr float HOVER_SQUEEZE_X = 0.98f;
constexpr float HOVER_SQUEEZE_Y = 0.95f;

} // namespace

LevelItem* LevelItem::create(const std::string& normal, const std::string& selected, const Callback& callback)
{
    auto* item = new LevelItem();
    if (!item->selfInit(normal, selected, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool LevelItem::selfInit(const std::string& normal, const std::string& selected, const Callback& callback)
{
    Sprite* normalImage = UiFactory::createSprite(normal);
    Sprite* selectedImage = UiFactory::createSprite(selected);
    // The disabled picture needs a sprite of its own although it shows the selected art, since a
    // node can have just one parent.
    Sprite* disabledImage = UiFactory::createSprite(selected);
    if (!normalImage || !selectedImage || !disabledImage) return false;
    if (!initWithNormalSprite(normalImage, selectedImage, disabledImage, nullptr)) return false;
    _levelCallback = callback;
    UiStateReport::setItemName(this, normal);
    return true;
}

void LevelItem::activate()
{
    if (_levelCallback) _levelCallback(this);
}

void LevelItem::selected()
{
    if (_selected) return;
    _selected = true;
    // A hover still under way would fight the pop over the scale, so running actions are stopped
    // first.
    stopAllActions();
    runAnimation(createSelectedAction());
}

void LevelItem::unselected()
{
    _selected = false;
    runAnimation(createUnselectedAction());
}

void LevelItem::hovered()
{
    if (_hovered) return;
    _hovered = true;
    runAnimation(createHoveredAction());
}

// _hovered is cleared by the last step of this sequence, so a hovered call made during the return
// to full size does nothing.
void LevelItem::unhovered()
{
    runAnimation(createUnhoveredAction());
}

void LevelItem::runAnimation(ActionInterval* animation)
{
    if (!animation) return;
    stopActionByTag(ANIMATION_TAG);
    animation->setTag(ANIMATION_TAG);
    runAction(animation);
}

ActionInterval* LevelItem::createSelectedAction()
{
    return Sequence::create(EaseElasticOut::create(ScaleTo::create(SELECT_GROW_SECONDS, SELECT_SCALE)),
                            EaseInOut::create(ScaleTo::create(SELECT_SHRINK_SECONDS, 1.f)), CallFunc::create([this] {
                                // The callback may replace the scene; the item
                                // stays alive until the frame ends.
                                activate();
                                // Clears _selected so that the next tap can pop the item again;
                                // without it, selected would return at its guard.
                                unselected();
                            }),
                            nullptr);
}

ActionInterval* LevelItem::createUnselectedAction()
{
    return ScaleTo::create(UNSELECT_SECONDS, 1.f);
}

ActionInterval* LevelItem::createHoveredAction()
{
    return Sequence::create(EaseBounceIn::create(ScaleTo::create(HOVER_STEP_SECONDS, HOVER_SQUEEZE_X, 1.f)),
                            EaseBounceInOut::create(ScaleTo::create(HOVER_STEP_SECONDS, 1.f, HOVER_SQUEEZE_Y)),
                            nullptr);
}

ActionInterval* LevelItem::createUnhoveredAction()
{
    return Sequence::create(EaseInOut::create(ScaleTo::create(HOVER_STEP_SECONDS, 1.f)),
                            CallFunc::create([this] { _hovered = false; }), nullptr);
}

bool LevelItem::isTouchMe(const Vec2& worldPoint) const
{
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return local.x >= 0.f && local.x < size.width && local.y >= 0.f && local.y <= size.height;
}
