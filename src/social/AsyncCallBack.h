#pragma once
// An operation put off until something has happened (a Facebook login): a
// target, one of its member functions taking an object, and the object to
// hand it. The target and the attached object are retained, so a deferred
// call stays valid however long the wait.
#include "engine/core/Callbacks.h"
#include "engine/core/Ref.h"

class AsyncCallBack : public stage::Ref {
public:
    // An autoreleased call of (target->*function)(nullptr) until setAttachData.
    static AsyncCallBack* create(stage::Ref* target, stage::SEL_CallFuncO function);
    ~AsyncCallBack() override;

    void setAttachData(stage::Ref* data);
    stage::Ref* getAttachData() const { return _attachData; }
    stage::Ref* getTarget() const { return _target; }
    stage::SEL_CallFuncO getFunction() const { return _function; }

    // Calls the function on the target with the attached object; does nothing
    // when either is missing. The call keeps this object alive while it runs.
    void runCallback();

private:
    AsyncCallBack() = default;

    stage::Ref* _target = nullptr;
    stage::SEL_CallFuncO _function = nullptr;
    stage::Ref* _attachData = nullptr;
};
