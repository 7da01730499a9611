#pragma once
// Callback forms used across the engine and the game: a target object with one
// of its member functions, or a plain callable.
#include <functional>

namespace stage {

class Ref;
class Node;

using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncO = void (Ref::*)(Ref*);
using SEL_MenuHandler = void (Ref::*)(Ref*);
using SEL_SCHEDULE = void (Ref::*)(float);

} // namespace stage

#define callfunc_selector(S) static_cast<stage::SEL_CallFunc>(&S)
#define callfuncN_selector(S) static_cast<stage::SEL_CallFuncN>(&S)
#define callfuncO_selector(S) static_cast<stage::SEL_CallFuncO>(&S)
#define menu_selector(S) static_cast<stage::SEL_MenuHandler>(&S)
#define schedule_selector(S) static_cast<stage::SEL_SCHEDULE>(&S)
