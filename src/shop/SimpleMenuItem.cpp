/*
 * Plays a button's press animation and its idle pulse, which both drive the node's scale and so
 * must not run together. A press stops the pulse, and the last step of the pressed sequence starts
 * it again if bouncing is still wanted. _bouncing records that wish and outlives leaving the
 * scene, while _pulsing tells whether the per-frame callback is scheduled.
 */
#include "shop/SimpleMenuItem.h"

#include <cmath>

#include "engine/actions/Actions.h"

using namespace stage;

namespace {

const char* const PULSE_KEY = "SimpleMenuItem.pulse";
constexpr float TWO_PI = 6.28318530718f;
// The press: a squash across, a squash down, an overshoot that springs back.
constexpr float SQUASH_SECONDS = 1.f / 30.f;
constexpr float OVERSHOOT_SECONDS = 0.1f;
constexpr float RELEASE_SECONDS = 0.1f;

} // namespace

SimpleMenuItem* SimpleMenuItem::create(const std::string& normal, const std::string& selected, const Callback& callback)
{
    auto* item = new SimpleMenuItem();
    if (item->selfInit(normal, selected, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

Action* SimpleMenuItem::createSelectedAction()
{
    // The steps last 1/30 + 1/30 + 0.1 + 1/30, about 0.2 seconds in all.
    return Sequence::create(EaseBounceIn::create(ScaleTo::create(SQUASH_SECONDS, 0.85f, 1.f)),
                            EaseBounceInOut::create(ScaleTo::create(SQUASH_SECONDS, 1.f, 0.8f)),
                            EaseElasticOut::create(ScaleTo::create(OVERSHOOT_SECONDS, 1.1f)),
                            EaseInOut::create(ScaleTo::create(SQUASH_SECONDS, 1.f)), CallFunc::create([this] {
                                if (_bouncing) startPulse();
                            }),
                            nullptr);
}

Action* SimpleMenuItem::createUnselectedAction()
{
    return ScaleTo::create(RELEASE_SECONDS, 1.f);
}

void SimpleMenuItem::selected()
{
    stopPulse();
    BasicMenuItem::selected();
}

void SimpleMenuItem::onEnter()
{
    BasicMenuItem::onEnter();
    _phase = 0.f;
    if (_bouncing) startPulse();
}

void SimpleMenuItem::onExit()
{
    stopPulse();
    BasicMenuItem::onExit();
}

void SimpleMenuItem::setBouncing(bool bouncing)
{
    _bouncing = bouncing;
    if (bouncing) {
        startPulse();
    } else {
        stopPulse();
        setScale(1.f);
    }
}

void SimpleMenuItem::startPulse()
{
    // The flag keeps scheduling and unscheduling paired, so a repeated call does nothing.
    if (_pulsing) return;
    _pulsing = true;
    schedule([this](float dt) { updatePulse(dt); }, PULSE_KEY);
}

void SimpleMenuItem::stopPulse()
{
    if (!_pulsing) return;
    _pulsing = false;
    unschedule(PULSE_KEY);
}

void SimpleMenuItem::updatePulse(float dt)
{
    if (isSelected()) return;
    _phase += dt * PULSE_PHASE_RATE;
    // Adding 1 to the sine keeps the scale between 1 and 1.1, so the pulse never shrinks the
    // button below its size; the cosine sets the height a quarter cycle apart from the width.
    setScaleX(1.f + PULSE_AMPLITUDE * (std::sin(PULSE_FREQUENCY * _phase) + 1.f));
    setScaleY(1.f + PULSE_AMPLITUDE * (std::cos(PULSE_FREQUENCY * _phase) + 1.f));
    // At 10 pi both waves have finished whole cycles, so going back to 0 causes hardly any jump.
    if (_phase > 5.f * TWO_PI) _phase = 0.f;
}
