/*
 * Turns a transition number into one of the engine's transition scenes and hands it to the
 * Director. createTransition makes the choice and sets the depth test to suit; transitionScene and
 * transitionPushScene both build on it and differ only in whether the running scene is replaced or
 * kept on the stack. A single manager, made on first use, serves the callers until it is purged.
 */
#include "ui/TransitionsManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transitions.h"

using namespace stage;

namespace {

// Holds the one owning reference: the manager is made with new and never autoreleased, so it lives
// until purgeSharedManager.
TransitionsManager* s_manager = nullptr;

using Orientation = TransitionScene::Orientation;

} // namespace

// A failed init is only logged and the manager is returned all the same, since createTransition
// uses none of its state as a scene.
TransitionsManager* TransitionsManager::sharedManager()
{
    if (!s_manager) {
        s_manager = new TransitionsManager();
        if (!s_manager->init()) STAGE_LOG_ERROR("TransitionsManager: the manager's scene did not initialise");
    }
    return s_manager;
}

// Clearing the pointer lets the next sharedManager call make a fresh manager and makes a second
// purge do nothing. Pointers fetched earlier must not be used after this.
void TransitionsManager::purgeSharedManager()
{
    if (s_manager) s_manager->release();
    s_manager = nullptr;
}

TransitionScene* TransitionsManager::createTransition(int type, float t, Scene* s)
{
    // Reset on every call, before the scene is even checked, because a page turn leaves the test
    // on. After number 8 has switched it on, the next call with 17 switches it off again.
    Director::getInstance()->setDepthTest(false);
    if (!s) return nullptr;
    // The numbers are the enum's values counted from 0, so 17 reaches TRANSITION_FADE. A new
    // transition needs both an enum entry and a case here.
    switch (type) {
    case TRANSITION_JUMP_ZOOM: return TransitionJumpZoom::create(t, s);
    case TRANSITION_PROGRESS_RADIAL_CCW: return TransitionProgressRadialCCW::create(t, s);
    case TRANSITION_PROGRESS_RADIAL_CW: return TransitionProgressRadialCW::create(t, s);
    case TRANSITION_PROGRESS_HORIZONTAL: return TransitionProgressHorizontal::create(t, s);
    case TRANSITION_PROGRESS_VERTICAL: return TransitionProgressVertical::create(t, s);
    case TRANSITION_PROGRESS_IN_OUT: return TransitionProgressInOut::create(t, s);
    case TRANSITION_PROGRESS_OUT_IN: return TransitionProgressOutIn::create(t, s);
    case TRANSITION_CROSS_FADE: return TransitionCrossFade::create(t, s);
    case TRANSITION_PAGE_TURN_FORWARD:
        Director::getInstance()->setDepthTest(true);
        // The last argument chooses the direction: false turns the page forward, true turns it
        // back.
        return TransitionPageTurn::create(t, s, false);
    case TRANSITION_PAGE_TURN_BACKWARD:
        Director::getInstance()->setDepthTest(true);
        return TransitionPageTurn::create(t, s, true);
    case TRANSITION_FADE_TR: return TransitionFadeTR::create(t, s);
    case TRANSITION_FADE_BL: return TransitionFadeBL::create(t, s);
    case TRANSITION_FADE_UP: return TransitionFadeUp::create(t, s);
    case TRANSITION_FADE_DOWN: return TransitionFadeDown::create(t, s);
    case TRANSITION_TURN_OFF_TILES: return TransitionTurnOffTiles::create(t, s);
    case TRANSITION_SPLIT_ROWS: return TransitionSplitRows::create(t, s);
    case TRANSITION_SPLIT_COLS: return TransitionSplitCols::create(t, s);
    case TRANSITION_FADE: return TransitionFade::create(t, s);
    // The same fade as the case above, with white given in place of the default black.
    case TRANSITION_FADE_WHITE: return TransitionFade::create(t, s, Color3B::WHITE);
    case TRANSITION_FLIP_X_LEFT_OVER: return TransitionFlipX::create(t, s, Orientation::LEFT_OVER);
    case TRANSITION_FLIP_X_RIGHT_OVER: return TransitionFlipX::create(t, s, Orientation::RIGHT_OVER);
    case TRANSITION_FLIP_Y_UP_OVER: return TransitionFlipY::create(t, s, Orientation::UP_OVER);
    case TRANSITION_FLIP_Y_DOWN_OVER: return TransitionFlipY::create(t, s, Orientation::DOWN_OVER);
    case TRANSITION_FLIP_ANGULAR_LEFT_OVER: return TransitionFlipAngular::create(t, s, Orientation::LEFT_OVER);
    case TRANSITION_FLIP_ANGULAR_RIGHT_OVER: return TransitionFlipAngular::create(t, s, Orientation::RIGHT_OVER);
    case TRANSITION_ZOOM_FLIP_X_LEFT_OVER: return TransitionZoomFlipX::create(t, s, Orientation::LEFT_OVER);
    case TRANSITION_ZOOM_FLIP_X_RIGHT_OVER: return TransitionZoomFlipX::create(t, s, Orientation::RIGHT_OVER);
    case TRANSITION_ZOOM_FLIP_Y_UP_OVER: return TransitionZoomFlipY::create(t, s, Orientation::UP_OVER);
    case TRANSITION_ZOOM_FLIP_Y_DOWN_OVER: return TransitionZoomFlipY::create(t, s, Orientation::DOWN_OVER);
    case TRANSITION_ZOOM_FLIP_ANGULAR_LEFT_OVER: return TransitionZoomFlipAngular::create(t, s, Orientation::LEFT_OVER);
    case TRANSITION_ZOOM_FLIP_ANGULAR_RIGHT_OVER: return TransitionZoomFlipAngular::create(t, s, Orientation::RIGHT_OVER);
    case TRANSITION_SHRINK_GROW: return TransitionShrinkGrow::create(t, s);
    case TRANSITION_ROTO_ZOOM: return TransitionRotoZoom::create(t, s);
    case TRANSITION_MOVE_IN_L: return TransitionMoveInL::create(t, s);
    case TRANSITION_MOVE_IN_R: return TransitionMoveInR::create(t, s);
    case TRANSITION_MOVE_IN_T: return TransitionMoveInT::create(t, s);
    case TRANSITION_MOVE_IN_B: return TransitionMoveInB::create(t, s);
    case TRANSITION_SLIDE_IN_L: return TransitionSlideInL::create(t, s);
    case TRANSITION_SLIDE_IN_R: return TransitionSlideInR::create(t, s);
    case TRANSITION_SLIDE_IN_T: return TransitionSlideInT::create(t, s);
    case TRANSITION_SLIDE_IN_B: return TransitionSlideInB::create(t, s);
    // Reached by numbers such as -1 or 41. The null makes both callers below leave the Director
    // alone.
    default:
        STAGE_LOG_WARN("TransitionsManager: no transition numbered %d", type);
        return nullptr;
    }
}

// The Director is given the transition, not the scene itself; the transition then brings the scene
// in. When none is made, the scene passed in is not shown.
void TransitionsManager::transitionScene(int type, float seconds, Scene* scene)
{
    if (TransitionScene* transition = createTransition(type, seconds, scene))
        Director::getInstance()->replaceScene(transition);
}

// The running scene stays on the stack beneath the new one, so popping can return to it.
void TransitionsManager::transitionPushScene(int type, float seconds, Scene* scene)
{
    if (TransitionScene* transition = createTransition(type, seconds, scene))
        Director::getInstance()->pushScene(transition);
}
