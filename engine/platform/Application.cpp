/*
 * Keeps one process-wide pointer to the latest delegate constructed; destroying an older one
 * leaves it alone, and destroying the registered one clears it.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"

namespace stage {

namespace {
Application* s_instance = nullptr;
} // namespace

Application::Application()
{
    if (s_instance) STAGE_LOG_WARN("Application: a second delegate replaces the first");
    s_instance = this;
}

Application::~Application()
{
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance()
{
    return s_instance;
}

} // namespace stage
