#pragma once
// The game's side of the start-up hook (stage_app_init, called once by the
// host's activity at launch): it logs its own name and makes the one
// application delegate, which lives for the whole process, through the
// factory installed here by the application module.
#include <functional>

namespace stage {
class Application;
}

using ApplicationDelegateFactory = std::function<stage::Application*()>;

// Must be installed before the hook runs; the hook calls it at most once.
void setApplicationDelegateFactory(ApplicationDelegateFactory factory);
// The delegate the hook made, or null before the hook (or without a factory).
stage::Application* getApplicationDelegate();
