/*
 * Holds one receiver pointer, null until installed; a later install replaces it.
 */
#include "platform/SocialRequestSink.h"

namespace {
SocialRequestSink* g_sink = nullptr;
}

void SocialRequestSink::setInstance(SocialRequestSink* sink)
{
    g_sink = sink;
}

SocialRequestSink* SocialRequestSink::getInstance()
{
    return g_sink;
}
