#pragma once
// Transitions that uncover one scene through a rectangle that sweeps across
// the window: progress bars, fading tiles, splits and page turns.
#include "engine/scene/TransitionScene.h"

namespace stage {

class TransitionSweep : public TransitionScene {
public:
    enum class Sweep {
        FROM_LEFT,          // the incoming scene grows from the left edge
        FROM_RIGHT,         // ... from the right edge
        FROM_BOTTOM,        // ... from the bottom edge
        FROM_TOP,           // ... from the top edge
        FROM_BOTTOM_LEFT,   // ... from the bottom-left corner
        FROM_TOP_RIGHT,     // ... from the top-right corner
        FROM_CENTRE,        // ... from the centre outwards
        OUT_TO_CENTRE,      // the outgoing scene shrinks to the centre
        OUT_ROWS_CLOSE,     // the outgoing scene closes to a middle row
        OUT_COLUMNS_CLOSE,  // the outgoing scene closes to a middle column
        OUT_TO_LEFT,        // the outgoing scene peels away towards the left
    };
    explicit TransitionSweep(Sweep sweep);

protected:
    void applyProgress(float t) override;

private:
    Sweep _sweep;
};

class TransitionProgressRadialCCW : public TransitionSweep {
public:
    static TransitionProgressRadialCCW* create(float duration, Scene* scene);
    TransitionProgressRadialCCW() : TransitionSweep(Sweep::FROM_RIGHT) {}
};

class TransitionProgressRadialCW : public TransitionSweep {
public:
    static TransitionProgressRadialCW* create(float duration, Scene* scene);
    TransitionProgressRadialCW() : TransitionSweep(Sweep::FROM_TOP) {}
};

class TransitionProgressHorizontal : public TransitionSweep {
public:
    static TransitionProgressHorizontal* create(float duration, Scene* scene);
    TransitionProgressHorizontal() : TransitionSweep(Sweep::FROM_LEFT) {}
};

class TransitionProgressVertical : public TransitionSweep {
public:
    static TransitionProgressVertical* create(float duration, Scene* scene);
    TransitionProgressVertical() : TransitionSweep(Sweep::FROM_BOTTOM) {}
};

class TransitionProgressInOut : public TransitionSweep {
public:
    static TransitionProgressInOut* create(float duration, Scene* scene);
    TransitionProgressInOut() : TransitionSweep(Sweep::FROM_CENTRE) {}
};

class TransitionProgressOutIn : public TransitionSweep {
public:
    static TransitionProgressOutIn* create(float duration, Scene* scene);
    TransitionProgressOutIn() : TransitionSweep(Sweep::OUT_TO_CENTRE) {}
};

class TransitionFadeTR : public TransitionSweep {
public:
    static TransitionFadeTR* create(float duration, Scene* scene);
    TransitionFadeTR() : TransitionSweep(Sweep::FROM_BOTTOM_LEFT) {}
};

class TransitionFadeBL : public TransitionSweep {
public:
    static TransitionFadeBL* create(float duration, Scene* scene);
    TransitionFadeBL() : TransitionSweep(Sweep::FROM_TOP_RIGHT) {}
};

class TransitionFadeUp : public TransitionSweep {
public:
    static TransitionFadeUp* create(float duration, Scene* scene);
    TransitionFadeUp() : TransitionSweep(Sweep::FROM_BOTTOM) {}
};

class TransitionFadeDown : public TransitionSweep {
public:
    static TransitionFadeDown* create(float duration, Scene* scene);
    TransitionFadeDown() : TransitionSweep(Sweep::FROM_TOP) {}
};

class TransitionSplitRows : public TransitionSweep {
public:
    static TransitionSplitRows* create(float duration, Scene* scene);
    TransitionSplitRows() : TransitionSweep(Sweep::OUT_ROWS_CLOSE) {}
};

class TransitionSplitCols : public TransitionSweep {
public:
    static TransitionSplitCols* create(float duration, Scene* scene);
    TransitionSplitCols() : TransitionSweep(Sweep::OUT_COLUMNS_CLOSE) {}
};

// Forward, the outgoing page peels off towards the left; backwards, the
// incoming page is laid down from the right.
class TransitionPageTurn : public TransitionSweep {
public:
    static TransitionPageTurn* create(float duration, Scene* scene);
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
    explicit TransitionPageTurn(bool backwards = false)
        : TransitionSweep(backwards ? Sweep::FROM_RIGHT : Sweep::OUT_TO_LEFT), _backwards(backwards) {}
    bool isBackwards() const { return _backwards; }

private:
    bool _backwards;
};

} // namespace stage
