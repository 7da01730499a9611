#pragma once
// Transitions that move, turn or scale the scenes themselves: moves and
// slides, flips, zooms and spins.
#include "engine/core/Geometry.h"
#include "engine/scene/TransitionScene.h"

namespace stage {

// The incoming scene moves in from one side over the outgoing one; with
// `pushOut` the outgoing scene leaves by the other side at the same pace.
class TransitionMoveIn : public TransitionScene {
public:
    // `from` is the side, in window sizes: (-1, 0) is from the left.
    TransitionMoveIn(const Vec2& from, bool pushOut) : _from(from), _pushOut(pushOut) {}

protected:
    void applyProgress(float t) override;

private:
    Vec2 _from;
    bool _pushOut;
};

class TransitionMoveInL : public TransitionMoveIn {
public:
    static TransitionMoveInL* create(float duration, Scene* scene);
    TransitionMoveInL() : TransitionMoveIn(Vec2(-1.f, 0.f), false) {}
};

class TransitionMoveInR : public TransitionMoveIn {
public:
    static TransitionMoveInR* create(float duration, Scene* scene);
    TransitionMoveInR() : TransitionMoveIn(Vec2(1.f, 0.f), false) {}
};

class TransitionMoveInT : public TransitionMoveIn {
public:
    static TransitionMoveInT* create(float duration, Scene* scene);
    TransitionMoveInT() : TransitionMoveIn(Vec2(0.f, 1.f), false) {}
};

class TransitionMoveInB : public TransitionMoveIn {
public:
    static TransitionMoveInB* create(float duration, Scene* scene);
    TransitionMoveInB() : TransitionMoveIn(Vec2(0.f, -1.f), false) {}
};

class TransitionSlideInL : public TransitionMoveIn {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    TransitionSlideInL() : TransitionMoveIn(Vec2(-1.f, 0.f), true) {}
};

class TransitionSlideInR : public TransitionMoveIn {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    TransitionSlideInR() : TransitionMoveIn(Vec2(1.f, 0.f), true) {}
};

class TransitionSlideInT : public TransitionMoveIn {
public:
    static TransitionSlideInT* create(float duration, Scene* scene);
    TransitionSlideInT() : TransitionMoveIn(Vec2(0.f, 1.f), true) {}
};

class TransitionSlideInB : public TransitionMoveIn {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    TransitionSlideInB() : TransitionMoveIn(Vec2(0.f, -1.f), true) {}
};

// The outgoing scene folds flat in the first half and the incoming one
// unfolds in the second, about the vertical axis (X), the horizontal axis (Y)
// or both with a turn (angular); the zoomed kinds also shrink at the middle.
// The orientation picks the side the page swings towards.
class TransitionFlip : public TransitionScene {
public:
    enum class Axis { X, Y, ANGULAR };
    TransitionFlip(Axis axis, bool zoom, Orientation orientation)
        : _axis(axis), _zoom(zoom), _orientation(orientation) {}
    Orientation getOrientation() const { return _orientation; }

protected:
    void applyProgress(float t) override;

private:
    Axis _axis;
    bool _zoom;
    Orientation _orientation;
};

class TransitionFlipX : public TransitionFlip {
public:
    static TransitionFlipX* create(float duration, Scene* scene);
    static TransitionFlipX* create(float duration, Scene* scene, Orientation orientation);
    explicit TransitionFlipX(Orientation o = Orientation::LEFT_OVER) : TransitionFlip(Axis::X, false, o) {}
};

class TransitionFlipY : public TransitionFlip {
public:
    static TransitionFlipY* create(float duration, Scene* scene);
    static TransitionFlipY* create(float duration, Scene* scene, Orientation orientation);
    explicit TransitionFlipY(Orientation o = Orientation::UP_OVER) : TransitionFlip(Axis::Y, false, o) {}
};

class TransitionFlipAngular : public TransitionFlip {
public:
    static TransitionFlipAngular* create(float duration, Scene* scene);
    static TransitionFlipAngular* create(float duration, Scene* scene, Orientation orientation);
    explicit TransitionFlipAngular(Orientation o = Orientation::LEFT_OVER)
        : TransitionFlip(Axis::ANGULAR, false, o) {}
};

class TransitionZoomFlipX : public TransitionFlip {
public:
    static TransitionZoomFlipX* create(float duration, Scene* scene);
    static TransitionZoomFlipX* create(float duration, Scene* scene, Orientation orientation);
    explicit TransitionZoomFlipX(Orientation o = Orientation::LEFT_OVER) : TransitionFlip(Axis::X, true, o) {}
};

class TransitionZoomFlipY : public TransitionFlip {
public:
    static TransitionZoomFlipY* create(float duration, Scene* scene);
    static TransitionZoomFlipY* create(float duration, Scene* scene, Orientation orientation);
    explicit TransitionZoomFlipY(Orientation o = Orientation::UP_OVER) : TransitionFlip(Axis::Y, true, o) {}
};

class TransitionZoomFlipAngular : public TransitionFlip {
public:
    static TransitionZoomFlipAngular* create(float duration, Scene* scene);
    static TransitionZoomFlipAngular* create(float duration, Scene* scene, Orientation orientation);
    explicit TransitionZoomFlipAngular(Orientation o = Orientation::LEFT_OVER)
        : TransitionFlip(Axis::ANGULAR, true, o) {}
};

// The outgoing scene shrinks and hops off to the left; the incoming one hops
// in from the right and grows back to full size.
class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float duration, Scene* scene);
    TransitionJumpZoom() = default;

protected:
    void applyProgress(float t) override;
};

// The outgoing scene shrinks away while the incoming one grows over it.
class TransitionShrinkGrow : public TransitionScene {
public:
    static TransitionShrinkGrow* create(float duration, Scene* scene);
    TransitionShrinkGrow() = default;

protected:
    void applyProgress(float t) override;
};

// The outgoing scene spins down to nothing; the incoming one spins up.
class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float duration, Scene* scene);
    TransitionRotoZoom() = default;

protected:
    void applyProgress(float t) override;
};

} // namespace stage
