#pragma once
// The director runs the scene stack and the frame: input already queued by the
// host, then actions, updates, timers and main-thread deliveries (all with the
// fixed step of 1/60 s), then a pending scene swap, then drawing, then the
// autorelease drain.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace stage {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

class Director {
public:
    static Director* getInstance();

    // The view gives the frame size, the design resolution and the renderer's
    // back end. The director does not own it.
    void setView(View* view);
    View* getView() const { return _view; }

    void runWithScene(Scene* scene);
    // Takes effect at the next render step, after the current update; the old
    // scene's exit (and cleanup) runs before the new one's enter.
    void replaceScene(Scene* scene);
    // The covered scene gets its exit hook; it stays retained on the stack.
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return _runningScene; }
    std::size_t getSceneCount() const { return _sceneStack.size(); }
    // True while the pending swap replaces the running scene, which then
    // gets its cleanup after its exit.
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Whether the scene is on the stack (running, covered or about to run).
    bool isSceneOnStack(const Scene* scene) const;
    // The scene the next swap brings in, or null.
    Scene* getNextScene() const { return _nextScene; }

    // Design space: with the fixed-width policy the window is 640 points wide
    // and as tall as the frame's aspect gives. With no view (unit tests) the
    // window is the game's square 640 x 640 design size.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return _contentScaleFactor; }

    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    // The time step of every frame's update (the fixed 1/60 s, or 0 for the
    // first frame after a resume).
    float getDeltaTime() const { return _deltaTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }

    // Pause: the scheduler (and so actions and deliveries) does not run, but
    // frames are still drawn. Stop: no frames at all.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void stopAnimation() { _animating = false; }
    void startAnimation();
    bool isAnimating() const { return _animating; }
    // Asks the host loop to finish after this frame.
    void end() { _ended = true; }
    bool isEnded() const { return _ended; }
    void setDepthTest(bool on) { _depthTest = on; }
    bool getDepthTest() const { return _depthTest; }

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }

    // One whole frame, as described above. Does nothing while stopped.
    void mainLoop();
    // Drops every scene and pending swap, clears schedules, actions, listeners
    // and the pool: the state of a fresh process (used between tests and at exit).
    // The view is forgotten too; the caller owns it.
    void reset();

private:
    Director();
    void setNextScene();
    void drawScene();

    View* _view = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    std::vector<Scene*> _sceneStack;
    bool _sendCleanupToScene = false;

    float _contentScaleFactor = 1.f;
    double _animationInterval = 1.0 / 60.0;
    float _deltaTime = 1.f / 60.f;
    bool _nextDeltaTimeZero = false;
    uint64_t _totalFrames = 0;
    bool _paused = false;
    bool _animating = true;
    bool _ended = false;
    bool _depthTest = false;
};

} // namespace stage
