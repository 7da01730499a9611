#pragma once
// Observers that hear one post only: a purchase or a video started by a
// screen is answered once, and the screen must not act on a later answer
// meant for someone else. The observer is removed before it is called, so a
// post from inside the call (a second purchase started at once) is heard by
// a new registration only.
#include <functional>
#include <string>

#include "engine/core/Callbacks.h"

namespace stage {
class Ref;
}

class OneTimeObserver {
public:
    // Registers (target, name) for the next post of `name`. While one is
    // waiting, registering the same pair again changes nothing.
    static void observeOnce(stage::Ref* target, const std::string& name, std::function<void(stage::Ref*)> callback);
    static void observeOnce(stage::Ref* target, stage::SEL_CallFuncO selector, const std::string& name);
};
