#include "platform/AppInit.h"

#include "engine/core/Log.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Application.h"

namespace {

const char* const STARTUP_LOG_TAG = "main";

ApplicationDelegateFactory& factorySlot()
{
    static ApplicationDelegateFactory factory;
    return factory;
}

stage::Application* g_delegate = nullptr;

} // namespace

void setApplicationDelegateFactory(ApplicationDelegateFactory factory)
{
    factorySlot() = std::move(factory);
}

stage::Application* getApplicationDelegate()
{
    return g_delegate;
}

extern "C" void stage_app_init(JNIEnv* env, jobject activity)
{
    (void)env;
    (void)activity;
    STAGE_LOG_TAG(STARTUP_LOG_TAG, "%s", __func__);
    // The delegate is made once and kept for the life of the process, even
    // if an activity is recreated and calls the hook again.
    if (g_delegate) return;
    if (!factorySlot()) {
        STAGE_LOG_INFO("%s: no application delegate is installed", __func__);
        return;
    }
    g_delegate = factorySlot()();
    if (!g_delegate) STAGE_LOG_ERROR("%s: the application delegate could not be made", __func__);
}
