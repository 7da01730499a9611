#pragma once
// What a finished video does to a level in play: the game scene implements
// this and installs itself; when the host reports a watched video while the
// game scene runs, the host bridge hands it the game layer so it can take the
// video-watched play state (not the playing state, so going to the background
// does not pause the game and the return skips the pause dialog).
namespace stage {
class Node;
}

class VideoWatchedSink {
public:
    virtual ~VideoWatchedSink() = default;

    // `gameLayer` is the running scene's child tagged as the game layer.
    virtual void onVideoWatchedDuringPlay(stage::Node* gameLayer) = 0;

    // The receiver (not owned; null uninstalls it). Without one the bridge
    // logs that the layer was left as it was.
    static void setInstance(VideoWatchedSink* sink);
    static VideoWatchedSink* getInstance();
};
