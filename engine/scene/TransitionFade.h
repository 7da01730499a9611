#pragma once
// Transitions that pass through a colour: the outgoing scene darkens to it in
// the first half, the incoming one comes out of it in the second.
#include "engine/core/Geometry.h"
#include "engine/scene/TransitionScene.h"

namespace stage {

// Through black by default, or through any colour (white for the flash).
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    explicit TransitionFade(const Color3B& color = Color3B::BLACK) : _color(color) {}
    bool initWithDuration(float duration, Scene* scene);
    const Color3B& getColor() const { return _color; }

protected:
    void applyProgress(float t) override;
    // The colour's strongest opacity, at the half.
    virtual uint8_t getPeakOpacity() const { return 255; }

private:
    Color3B _color;
};

// A softer dip: the scenes swap at the half under a half-dark veil.
class TransitionCrossFade : public TransitionFade {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

protected:
    uint8_t getPeakOpacity() const override;
};

// Black tiles cover the outgoing scene one by one in a fixed shuffled order,
// then uncover the incoming one in the same order.
class TransitionTurnOffTiles : public TransitionScene {
public:
    static TransitionTurnOffTiles* create(float duration, Scene* scene);
    TransitionTurnOffTiles() = default;
    bool initWithDuration(float duration, Scene* scene);

protected:
    void applyProgress(float t) override;
};

} // namespace stage
