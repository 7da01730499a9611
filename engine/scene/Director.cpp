#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/View.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace stage {

namespace {

// Every frame advances the game by exactly this much, in the window and
// headless alike.
constexpr float FRAME_STEP_SECONDS = 1.f / 60.f;
// The game's design width and, without a view, its height too (points).
constexpr float DESIGN_SIZE_POINTS = 640.f;

} // namespace

Director* Director::getInstance()
{
    // Never destroyed: nodes released during the process's exit still find
    // their scheduler and dispatcher.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
{
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
}

void Director::setView(View* view)
{
    _view = view;
}

bool Director::isSceneOnStack(const Scene* scene) const
{
    return scene && std::find(_sceneStack.begin(), _sceneStack.end(), scene) != _sceneStack.end();
}

void Director::runWithScene(Scene* scene)
{
    if (!scene) {
        STAGE_LOG_ERROR("Director: runWithScene with no scene");
        return;
    }
    if (_runningScene || !_sceneStack.empty()) {
        STAGE_LOG_WARN("Director: runWithScene while a scene runs; replacing it instead");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        STAGE_LOG_ERROR("Director: replaceScene with no scene");
        return;
    }
    if (_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    if (scene == _sceneStack.back()) {
        // Already on top: either it runs or it is the pending swap.
        if (scene != _runningScene || _nextScene) assignRetained(_nextScene, scene);
        return;
    }
    if (isSceneOnStack(scene)) {
        STAGE_LOG_WARN("Director: replaceScene with a scene covered on the stack; ignored");
        return;
    }
    scene->retain();
    Scene* old = _sceneStack.back();
    _sceneStack.back() = scene;
    // The running scene keeps its own reference until the swap.
    old->release();
    assignRetained(_nextScene, scene);
    _sendCleanupToScene = true;
}

void Director::pushScene(Scene* scene)
{
    if (!scene) {
        STAGE_LOG_ERROR("Director: pushScene with no scene");
        return;
    }
    if (isSceneOnStack(scene)) {
        STAGE_LOG_WARN("Director: pushScene with a scene already on the stack; ignored");
        return;
    }
    scene->retain();
    _sceneStack.push_back(scene);
    assignRetained(_nextScene, scene);
    _sendCleanupToScene = false;
}

void Director::popScene()
{
    if (_sceneStack.empty()) {
        STAGE_LOG_WARN("Director: popScene with no scene");
        return;
    }
    Scene* top = _sceneStack.back();
    _sceneStack.pop_back();
    top->release();
    if (_sceneStack.empty()) {
        // Nothing left to show: the host finishes.
        STAGE_SAFE_RELEASE_NULL(_nextScene);
        end();
        return;
    }
    assignRetained(_nextScene, _sceneStack.back());
    _sendCleanupToScene = true;
}

Size Director::getWinSize() const
{
    if (_view) return _view->getVisibleSize();
    return Size(DESIGN_SIZE_POINTS, DESIGN_SIZE_POINTS);
}

Size Director::getWinSizeInPixels() const
{
    return getWinSize() * _contentScaleFactor;
}

Size Director::getVisibleSize() const
{
    return getWinSize();
}

Vec2 Director::getVisibleOrigin() const
{
    if (_view) return _view->getVisibleOrigin();
    return Vec2::ZERO;
}

void Director::setContentScaleFactor(float factor)
{
    if (!(factor > 0.f)) {
        STAGE_LOG_ERROR("Director: content scale factor %f ignored", static_cast<double>(factor));
        return;
    }
    _contentScaleFactor = factor;
}

void Director::pause()
{
    _paused = true;
}

void Director::resume()
{
    if (!_paused) return;
    _paused = false;
    // The time spent paused is not game time.
    _nextDeltaTimeZero = true;
}

void Director::startAnimation()
{
    _animating = true;
}

void Director::mainLoop()
{
    if (!_animating) return;
    _deltaTime = _nextDeltaTimeZero ? 0.f : FRAME_STEP_SECONDS;
    _nextDeltaTimeZero = false;
    // Keys already down reach the listeners that came since the last frame
    // (a scene that has just started) before anything reads them.
    _eventDispatcher->dispatchHeldKeysToNewListeners();
    if (!_paused) {
        _actionManager->update(_deltaTime);
        _scheduler->update(_deltaTime);
    }
    if (_nextScene) setNextScene();
    drawScene();
    AutoreleasePool::getInstance()->clear();
    ++_totalFrames;
}

void Director::setNextScene()
{
    // This function now owns the pending reference.
    Scene* next = _nextScene;
    _nextScene = nullptr;
    Scene* previous = _runningScene;
    if (next == previous) {
        STAGE_SAFE_RELEASE(next);
        return;
    }
    _sendCleanupToScene = false;

    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
    auto* finishedTransition = dynamic_cast<TransitionScene*>(previous);
    // A finished transition has already entered the scene it hands over.
    const bool handover = finishedTransition && finishedTransition->isHandedOver() &&
                          finishedTransition->getInScene() == next;
    // Handed over, but replaced again in the same frame: the incoming scene
    // it entered never runs and leaves with it.
    if (finishedTransition && finishedTransition->isHandedOver() && !handover)
        finishedTransition->_handedOver = false;

    // A transition takes the running scene over and exits it itself.
    if (previous && !nextIsTransition) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (!isSceneOnStack(previous)) previous->cleanup();
    }
    _runningScene = next;
    if (next) {
        if (!handover) next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    STAGE_SAFE_RELEASE(previous);
}

void Director::drawScene()
{
    if (_view) {
        _renderer->setBackend(_view->getBackend());
        _renderer->setViewport(_view->getScaleX(), _view->getScaleY(), _view->getFrameSize().height);
    } else {
        _renderer->setBackend(nullptr);
    }
    Node::resetVisitCounter();
    if (_runningScene) _runningScene->visit(_renderer, AffineTransform::IDENTITY, 0);
    _renderer->render(Color4B::BLACK);
}

void Director::reset()
{
    STAGE_SAFE_RELEASE_NULL(_nextScene);
    if (_runningScene) {
        Scene* running = _runningScene;
        _runningScene = nullptr;
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
        running->release();
    }
    std::vector<Scene*> stack;
    stack.swap(_sceneStack);
    for (Scene* scene : stack) {
        scene->cleanup();
        scene->release();
    }
    _sendCleanupToScene = false;

    _scheduler->unscheduleAll();
    _scheduler->discardMainThreadFunctions();
    _scheduler->setTimeScale(1.f);
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->setEnabled(true);
    // Drop anything queued for drawing without a back end to draw on.
    _renderer->setBackend(nullptr);
    _renderer->render(Color4B::BLACK);
    _view = nullptr;

    AutoreleasePool::getInstance()->clear();

    _contentScaleFactor = 1.f;
    _animationInterval = 1.0 / 60.0;
    _deltaTime = FRAME_STEP_SECONDS;
    _nextDeltaTimeZero = false;
    _totalFrames = 0;
    _paused = false;
    _animating = true;
    _ended = false;
    _depthTest = false;
}

} // namespace stage
