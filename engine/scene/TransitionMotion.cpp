/*
 * Works out, for a progress t from 0 to 1, how far the two scenes are shifted, scaled and turned,
 * and in the two-half kinds which of them is drawn. The base class calls applyProgress() on
 * entering and on every frame, and the results go through place(), which combines them with the
 * state saved before the run. Each pose comes from t alone, so nothing accumulates between frames
 * and a long frame causes no drift. The create() functions only choose constructor arguments and
 * leave the rest to createTransition().
 */
#include "engine/scene/TransitionMotion.h"

#include <cmath>

namespace stage {

namespace {

constexpr float PI = 3.14159265358979323846f;
// How far a flipping page swings aside at the middle (window widths/heights).
constexpr float FLIP_SWING_WINDOWS = 0.1f;
// The turn of an angular flip at the middle (degrees).
constexpr float FLIP_TURN_DEGREES = 45.f;
// The smallest scale of the zoomed flips, at the middle.
constexpr float FLIP_ZOOM_SCALE = 0.5f;
// Scale of the scenes while they hop in the jump-zoom kind.
constexpr float JUMP_ZOOM_SCALE = 0.5f;
// Height of the hops (window heights).
constexpr float JUMP_HEIGHT_WINDOWS = 0.25f;
// Whole turns of a roto-zoom scene on its way out or in.
constexpr float ROTO_ZOOM_TURNS = 2.f;

float lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

} // namespace

// Both scenes shift along the same vector, one window apart, so their edges stay in contact while
// pushing. From the left in an 800-wide window at t = 0.25, the incoming scene is at -600 and the
// pushed one at +200. Without the push the outgoing scene is never placed, so the incoming one has
// to be on top to cover it.
void TransitionMoveIn::applyProgress(float t)
{
    const Vec2 window(_from.x * _winSize.width, _from.y * _winSize.height);
    _inSceneOnTop = true;
    place(getInScene(), _inState, window * (1.f - t), 1.f, 1.f, 0.f);
    if (_pushOut) place(getOutScene(), _outState, window * -t, 1.f, 1.f, 0.f);
}

// Only one scene is placed per frame, and the swap comes at exactly t = 0.5, where open is 0 and
// the page has no width (or height) to show. With zoom at t = 0.25, open is 0.5 and zoom 0.75, so
// an X flip scales by 0.375 across and 0.75 upright.
void TransitionFlip::applyProgress(float t)
{
    const bool secondHalf = t >= 0.5f;
    // 1 when a scene lies flat on the window, 0 when it stands edge-on.
    const float open = secondHalf ? (t - 0.5f) * 2.f : 1.f - t * 2.f;
    const float zoom = _zoom ? lerp(FLIP_ZOOM_SCALE, 1.f, open) : 1.f;
    // LEFT_OVER and DOWN_OVER both give -1, so either orientation pair works on any axis.
    const float side = (_orientation == Orientation::RIGHT_OVER || _orientation == Orientation::UP_OVER) ? 1.f : -1.f;
    // Zero at both ends and widest at the half, so the two scenes meet at the same offset and the
    // swap does not jump.
    const float swing = std::sin(PI * t) * FLIP_SWING_WINDOWS * side;

    float scaleX = zoom;
    float scaleY = zoom;
    float turn = 0.f;
    Vec2 offset;
    switch (_axis) {
    case Axis::X:
        scaleX *= open;
        offset = Vec2(swing * _winSize.width, 0.f);
        break;
    case Axis::Y:
        scaleY *= open;
        offset = Vec2(0.f, swing * _winSize.height);
        break;
    case Axis::ANGULAR:
        scaleX *= open;
        // The sign changes at the half: with side 1 the outgoing scene turns from 0 to 45 degrees
        // and the incoming one goes from -45 back to 0. The jump between the two falls where
        // scaleX is 0. This axis does not use the swing.
        turn = (1.f - open) * FLIP_TURN_DEGREES * side * (secondHalf ? -1.f : 1.f);
        break;
    }
    Scene* shown = secondHalf ? getInScene() : getOutScene();
    place(shown, secondHalf ? _inState : _outState, offset, scaleX, scaleY, turn);
    // Both flags are written on every call because a Look starts out shown, and the scene not
    // placed here must stay hidden.
    _inLook.shown = secondHalf;
    _outLook.shown = !secondHalf;
}

void TransitionJumpZoom::applyProgress(float t)
{
    // Each half runs its own phase from 0 to 1 and makes one full hop, back at base height when
    // the phase ends. In an 800 by 600 window at t = 0.25, the phase is 0.5 and the outgoing scene
    // is 400 to the left, 150 up and at scale 0.75.
    const bool secondHalf = t >= 0.5f;
    const float phase = secondHalf ? (t - 0.5f) * 2.f : t * 2.f;
    const float hop = std::sin(PI * phase) * JUMP_HEIGHT_WINDOWS * _winSize.height;
    if (!secondHalf) {
        const float scale = lerp(1.f, JUMP_ZOOM_SCALE, phase);
        place(getOutScene(), _outState, Vec2(-_winSize.width * phase, hop), scale, scale, 0.f);
    } else {
        const float scale = lerp(JUMP_ZOOM_SCALE, 1.f, phase);
        place(getInScene(), _inState, Vec2(_winSize.width * (1.f - phase), hop), scale, scale, 0.f);
    }
    _inLook.shown = secondHalf;
    _outLook.shown = !secondHalf;
}

// Both scenes are drawn throughout; at t = 0.25 they are at 0.75 and 0.25 of their own scale. They
// match at the half, after which the incoming one is the larger.
void TransitionShrinkGrow::applyProgress(float t)
{
    _inSceneOnTop = true;
    place(getOutScene(), _outState, Vec2(), 1.f - t, 1.f - t, 0.f);
    place(getInScene(), _inState, Vec2(), t, t, 0.f);
}

void TransitionRotoZoom::applyProgress(float t)
{
    const bool secondHalf = t >= 0.5f;
    const float phase = secondHalf ? (t - 0.5f) * 2.f : t * 2.f;
    const float fullTurn = 360.f * ROTO_ZOOM_TURNS;
    if (!secondHalf) {
        place(getOutScene(), _outState, Vec2(), 1.f - phase, 1.f - phase, fullTurn * phase);
    } else {
        // Starts two turns back and unwinds to 0, so the scene ends at its own rotation and keeps
        // turning the same way as the outgoing one, which went from 0 to 720 degrees.
        place(getInScene(), _inState, Vec2(), phase, phase, -fullTurn * (1.f - phase));
    }
    _inLook.shown = secondHalf;
    _outLook.shown = !secondHalf;
}

TransitionMoveInL* TransitionMoveInL::create(float d, Scene* s) { return createTransition<TransitionMoveInL>(d, s); }
TransitionMoveInR* TransitionMoveInR::create(float d, Scene* s) { return createTransition<TransitionMoveInR>(d, s); }
TransitionMoveInT* TransitionMoveInT::create(float d, Scene* s) { return createTransition<TransitionMoveInT>(d, s); }
TransitionMoveInB* TransitionMoveInB::create(float d, Scene* s) { return createTransition<TransitionMoveInB>(d, s); }
TransitionSlideInL* TransitionSlideInL::create(float d, Scene* s) { return createTransition<TransitionSlideInL>(d, s); }
TransitionSlideInR* TransitionSlideInR::create(float d, Scene* s) { return createTransition<TransitionSlideInR>(d, s); }
TransitionSlideInT* TransitionSlideInT::create(float d, Scene* s) { return createTransition<TransitionSlideInT>(d, s); }
TransitionSlideInB* TransitionSlideInB::create(float d, Scene* s) { return createTransition<TransitionSlideInB>(d, s); }

// Without an orientation the constructor default applies: LEFT_OVER for the X and angular flips,
// UP_OVER for the Y flips.
TransitionFlipX* TransitionFlipX::create(float d, Scene* s) { return createTransition<TransitionFlipX>(d, s); }
TransitionFlipX* TransitionFlipX::create(float d, Scene* s, Orientation o)
{
    // The orientation travels as an extra argument of createTransition() to the constructor,
    // before the transition is initialised.
    return createTransition<TransitionFlipX>(d, s, o);
}
TransitionFlipY* TransitionFlipY::create(float d, Scene* s) { return createTransition<TransitionFlipY>(d, s); }
TransitionFlipY* TransitionFlipY::create(float d, Scene* s, Orientation o)
{
    return createTransition<TransitionFlipY>(d, s, o);
}
TransitionFlipAngular* TransitionFlipAngular::create(float d, Scene* s)
{
    return createTransition<TransitionFlipAngular>(d, s);
}
TransitionFlipAngular* TransitionFlipAngular::create(float d, Scene* s, Orientation o)
{
    return createTransition<TransitionFlipAngular>(d, s, o);
}
TransitionZoomFlipX* TransitionZoomFlipX::create(float d, Scene* s)
{
    return createTransition<TransitionZoomFlipX>(d, s);
}
TransitionZoomFlipX* TransitionZoomFlipX::create(float d, Scene* s, Orientation o)
{
    return createTransition<TransitionZoomFlipX>(d, s, o);
}
TransitionZoomFlipY* TransitionZoomFlipY::create(float d, Scene* s)
{
    return createTransition<TransitionZoomFlipY>(d, s);
}
TransitionZoomFlipY* TransitionZoomFlipY::create(float d, Scene* s, Orientation o)
{
    return createTransition<TransitionZoomFlipY>(d, s, o);
}
TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float d, Scene* s)
{
    return createTransition<TransitionZoomFlipAngular>(d, s);
}
TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float d, Scene* s, Orientation o)
{
    return createTransition<TransitionZoomFlipAngular>(d, s, o);
}

TransitionJumpZoom* TransitionJumpZoom::create(float d, Scene* s) { return createTransition<TransitionJumpZoom>(d, s); }
TransitionShrinkGrow* TransitionShrinkGrow::create(float d, Scene* s)
{
    return createTransition<TransitionShrinkGrow>(d, s);
}
TransitionRotoZoom* TransitionRotoZoom::create(float d, Scene* s) { return createTransition<TransitionRotoZoom>(d, s); }

} // namespace stage
