/*
 * Adds a child to a screen that turns key releases into a hint or the end of the game, measuring
 * the time between presses on a clock fed by update.
 */
#include "ui/DoubleBackKeyExitUtil.h"

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Director.h"
#include "platform/JniBridge.h"

using namespace stage;

DoubleBackKeyExitUtil* DoubleBackKeyExitUtil::create(Node* owner)
{
    auto* util = new DoubleBackKeyExitUtil();
    if (util->initWithOwner(owner)) {
        util->autorelease();
        return util;
    }
    delete util;
    return nullptr;
}

DoubleBackKeyExitUtil::~DoubleBackKeyExitUtil()
{
    removeListener();
}

bool DoubleBackKeyExitUtil::initWithOwner(Node* owner)
{
    // Failing here, before addChild, lets create delete the object while no parent holds it.
    if (!Node::init() || !owner) return false;
    owner->addChild(this);
    scheduleUpdate();
    _listener = EventListenerKeyboard::create();
    _listener->retain();
    _listener->onKeyReleased = [this](KeyCode code, Event*) {
        if (code == KeyCode::KEY_BACK) onBackReleased();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, owner);
    return true;
}

void DoubleBackKeyExitUtil::removeListener()
{
    if (!_listener) return;
    if (_listener->isRegistered()) Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    _listener->release();
    _listener = nullptr;
}

void DoubleBackKeyExitUtil::update(float dt)
{
    _clock += dt;
}

void DoubleBackKeyExitUtil::onBackReleased()
{
    // Off by default, so nothing happens until setEnabled(true).
    if (!_enabled) return;
    // After a press at 10.0, one at 11.5 ends the game, while one at 12.5 counts as a new first
    // press. _pressedBefore is needed because _lastPress starts at 0, which would make an early
    // first press look like a second.
    if (!_pressedBefore || _clock - _lastPress > EXIT_WINDOW_SECONDS) {
        _pressedBefore = true;
        _lastPress = _clock;
        showToast(_message);
        return;
    }
    STAGE_LOG_INFO("DoubleBackKeyExitUtil: back pressed twice; the game ends");
    Director::getInstance()->end();
}
