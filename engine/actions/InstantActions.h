#pragma once
// Actions that happen at once, mostly as steps of a sequence: show, hide,
// remove, place, flip, and calls back into game code.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/core/Callbacks.h"
#include "engine/core/Geometry.h"

namespace stage {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

// Takes the node out of its parent; with cleanup its actions and schedules
// stop too.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

private:
    bool _cleanup = true;
};

// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override;

private:
    Vec2 _position;
};

// Mirrors a sprite's image left to right (nothing on other nodes).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

private:
    bool _flipped = false;
};

// Mirrors a sprite's image top to bottom (nothing on other nodes).
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

private:
    bool _flipped = false;
};

// Calls a function, or a member of a target object. The target object is
// retained while the action lives.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    static CallFunc* create(Ref* selectorTarget, SEL_CallFunc selector);
    ~CallFunc() override;

    void update(float t) override;
    // Makes the call now.
    virtual void execute();
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    Ref* getTargetCallback() const { return _selectorTarget; }

protected:
    void setSelectorTarget(Ref* selectorTarget);
    std::function<void()> _function;
    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _selector = nullptr;
};

// Calls a function, or a member of a target object, with the node the action
// runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    static CallFuncN* create(Ref* selectorTarget, SEL_CallFuncN selector);

    void execute() override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

private:
    std::function<void(Node*)> _functionN;
    SEL_CallFuncN _selectorN = nullptr;
};

} // namespace stage
