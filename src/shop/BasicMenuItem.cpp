/*
 * Animates a sprite button on press and release; each action is made on first use, kept as a
 * template and run as a clone.
 */
#include "shop/BasicMenuItem.h"

#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "engine/core/Ref.h"
#include "ui/UiFactory.h"

using namespace stage;

BasicMenuItem::~BasicMenuItem()
{
    STAGE_SAFE_RELEASE_NULL(_selectedAction);
    STAGE_SAFE_RELEASE_NULL(_unselectedAction);
}

bool BasicMenuItem::selfInit(const std::string& normalFrame, const std::string&, const Callback& callback)
{
    Sprite* normal = UiFactory::createSprite(normalFrame);
    if (!normal || !initWithNormalSprite(normal, nullptr, nullptr, callback)) return false;
    setName(normalFrame);
    return true;
}

void BasicMenuItem::runKept(Action*& kept, Action* (BasicMenuItem::*make)())
{
    if (!kept) {
        kept = (this->*make)();
        // Nothing is kept after a null result, so the next press or release asks again.
        if (!kept) return;
        // This reference keeps the template alive between runs; the destructor gives it back.
        kept->retain();
    }
    // A copy, so a press during the last one's run starts cleanly.
    runAction(kept->clone());
}

void BasicMenuItem::selected()
{
    MenuItemSprite::selected();
    // Ends every action on this item, including a release animation still running.
    stopAllActions();
    runKept(_selectedAction, &BasicMenuItem::createSelectedAction);
}

void BasicMenuItem::unselected()
{
    MenuItemSprite::unselected();
    runKept(_unselectedAction, &BasicMenuItem::createUnselectedAction);
}
