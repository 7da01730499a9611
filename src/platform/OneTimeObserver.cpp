/*
 * Wraps the callback in a lambda that unregisters itself before passing the posted object on; the
 * selector overload forwards to the callback one, so both keep this order.
 */
#include "platform/OneTimeObserver.h"

#include "engine/core/NotificationCenter.h"

void OneTimeObserver::observeOnce(stage::Ref* target, const std::string& name,
                                  std::function<void(stage::Ref*)> callback)
{
    // The lambda captures target as a plain pointer and adds no reference to it.
    stage::NotificationCenter::getInstance()->addObserver(
        target, name, [target, name, callback = std::move(callback)](stage::Ref* object) {
            // Copies first: removing the registration lets go of this callable.
            const std::function<void(stage::Ref*)> call = callback;
            const std::string key = name;
            stage::Ref* const observer = target;
            stage::NotificationCenter::getInstance()->removeObserver(observer, key);
            // An empty callback still uses up the registration.
            if (call) call(object);
        });
}

void OneTimeObserver::observeOnce(stage::Ref* target, stage::SEL_CallFuncO selector, const std::string& name)
{
    observeOnce(target, name, [target, selector](stage::Ref* object) { (target->*selector)(object); });
}
