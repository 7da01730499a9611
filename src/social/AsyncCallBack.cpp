/*
 * Holds a member function with its target and optional data until runCallback makes the call; both
 * objects are retained and then released by the destructor.
 */
#include "social/AsyncCallBack.h"

AsyncCallBack* AsyncCallBack::create(stage::Ref* target, stage::SEL_CallFuncO function)
{
    auto* callback = new AsyncCallBack();
    stage::assignRetained(callback->_target, target);
    callback->_function = function;
    callback->autorelease();
    return callback;
}

AsyncCallBack::~AsyncCallBack()
{
    STAGE_SAFE_RELEASE_NULL(_attachData);
    STAGE_SAFE_RELEASE_NULL(_target);
}

void AsyncCallBack::setAttachData(stage::Ref* data)
{
    stage::assignRetained(_attachData, data);
}

void AsyncCallBack::runCallback()
{
    if (!_target || !_function) return;
    // The call may drop the last other reference (a pending list it leaves).
    retain();
    stage::Ref* target = _target;
    target->retain();
    (target->*_function)(_attachData);
    target->release();
    // Comes last because it may destroy this object, after which no member may be touched.
    release();
}
