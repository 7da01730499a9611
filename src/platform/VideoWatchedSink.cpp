/*
 * Holds one receiver pointer, null at start; the last install wins.
 */
#include "platform/VideoWatchedSink.h"

namespace {
VideoWatchedSink* g_sink = nullptr;
}

void VideoWatchedSink::setInstance(VideoWatchedSink* sink)
{
    g_sink = sink;
}

VideoWatchedSink* VideoWatchedSink::getInstance()
{
    return g_sink;
}
