/*
 * Reveals the incoming scene through a clip rectangle that changes with the progress, while
 * neither scene is moved or scaled. The sweep given to the constructor decides whether the
 * incoming scene is uncovered on top or the outgoing one is cut away above it. applyProgress()
 * only fills in the two Looks and the drawing order; the base class applies them when it visits
 * the scenes. The create() functions all go through createTransition().
 */
#include "engine/scene/TransitionSweep.h"

namespace stage {

TransitionSweep::TransitionSweep(Sweep sweep) : _sweep(sweep) {}

// FROM_ sweeps grow the incoming scene's clip from nothing to the whole window; OUT_ sweeps shrink
// the outgoing scene's clip from the whole window to nothing. Rectangles start at their lower left
// corner. In an 800 by 600 window at t = 0.25, FROM_RIGHT gives x 600 and width 200, and
// OUT_TO_CENTRE gives a 600 by 450 rectangle at (100, 75).
void TransitionSweep::applyProgress(float t)
{
    const float w = _winSize.width;
    const float h = _winSize.height;
    const float left = 1.f - t;
    bool outOnTop = false;
    Rect clip;
    // There is no default case: a new sweep needs its own, or clip keeps its initial value and the
    // incoming scene is taken as the clipped one.
    switch (_sweep) {
    case Sweep::FROM_LEFT: clip = Rect(0.f, 0.f, w * t, h); break;
    case Sweep::FROM_RIGHT: clip = Rect(w * left, 0.f, w * t, h); break;
    case Sweep::FROM_BOTTOM: clip = Rect(0.f, 0.f, w, h * t); break;
    case Sweep::FROM_TOP: clip = Rect(0.f, h * left, w, h * t); break;
    case Sweep::FROM_BOTTOM_LEFT: clip = Rect(0.f, 0.f, w * t, h * t); break;
    case Sweep::FROM_TOP_RIGHT: clip = Rect(w * left, h * left, w * t, h * t); break;
    case Sweep::FROM_CENTRE: clip = Rect(w * left * 0.5f, h * left * 0.5f, w * t, h * t); break;
    case Sweep::OUT_TO_CENTRE:
        outOnTop = true;
        clip = Rect(w * t * 0.5f, h * t * 0.5f, w * left, h * left);
        break;
    case Sweep::OUT_ROWS_CLOSE:
        outOnTop = true;
        clip = Rect(0.f, h * t * 0.5f, w, h * left);
        break;
    case Sweep::OUT_COLUMNS_CLOSE:
        outOnTop = true;
        clip = Rect(w * t * 0.5f, 0.f, w * left, h);
        break;
    case Sweep::OUT_TO_LEFT:
        outOnTop = true;
        clip = Rect(0.f, 0.f, w * left, h);
        break;
    }
    // The clipped scene has to be the upper one, since the other is drawn over the full window and
    // would hide it.
    _inSceneOnTop = !outOnTop;
    Look& moving = outOnTop ? _outLook : _inLook;
    Look& still = outOnTop ? _inLook : _outLook;
    moving.clipped = true;
    moving.clip = clip;
    moving.shown = true;
    still.clipped = false;
    still.shown = true;
}

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float duration, Scene* scene)
{
    return createTransition<TransitionProgressRadialCCW>(duration, scene);
}

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float duration, Scene* scene)
{
    return createTransition<TransitionProgressRadialCW>(duration, scene);
}

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float duration, Scene* scene)
{
    return createTransition<TransitionProgressHorizontal>(duration, scene);
}

TransitionProgressVertical* TransitionProgressVertical::create(float duration, Scene* scene)
{
    return createTransition<TransitionProgressVertical>(duration, scene);
}

TransitionProgressInOut* TransitionProgressInOut::create(float duration, Scene* scene)
{
    return createTransition<TransitionProgressInOut>(duration, scene);
}

TransitionProgressOutIn* TransitionProgressOutIn::create(float duration, Scene* scene)
{
    return createTransition<TransitionProgressOutIn>(duration, scene);
}

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* scene)
{
    return createTransition<TransitionFadeTR>(duration, scene);
}

TransitionFadeBL* TransitionFadeBL::create(float duration, Scene* scene)
{
    return createTransition<TransitionFadeBL>(duration, scene);
}

TransitionFadeUp* TransitionFadeUp::create(float duration, Scene* scene)
{
    return createTransition<TransitionFadeUp>(duration, scene);
}

TransitionFadeDown* TransitionFadeDown::create(float duration, Scene* scene)
{
    return createTransition<TransitionFadeDown>(duration, scene);
}

TransitionSplitRows* TransitionSplitRows::create(float duration, Scene* scene)
{
    return createTransition<TransitionSplitRows>(duration, scene);
}

TransitionSplitCols* TransitionSplitCols::create(float duration, Scene* scene)
{
    return createTransition<TransitionSplitCols>(duration, scene);
}

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene)
{
    // Same as the longer overload with backwards set to false; the flag is passed on to the
    // constructor.
    return createTransition<TransitionPageTurn>(duration, scene, false);
}

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards)
{
    return createTransition<TransitionPageTurn>(duration, scene, backwards);
}

} // namespace stage
