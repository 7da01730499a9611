#include "engine/scene/TransitionScene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace stage {

namespace {

// Slack that lets sums of 1/60 s steps land on round durations.
constexpr double TIME_EPSILON_SECONDS = 1e-6;

} // namespace

TransitionScene::~TransitionScene()
{
    STAGE_SAFE_RELEASE_NULL(_inScene);
    STAGE_SAFE_RELEASE_NULL(_outScene);
    STAGE_SAFE_RELEASE_NULL(_overlay);
    STAGE_SAFE_RELEASE_NULL(_cover);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    if (!Scene::init()) return false;
    if (!scene) {
        STAGE_LOG_ERROR("TransitionScene: no incoming scene");
        return false;
    }
    Scene* running = Director::getInstance()->getRunningScene();
    if (scene == running) {
        STAGE_LOG_ERROR("TransitionScene: the incoming scene is the running scene");
        return false;
    }
    _duration = std::max(0.f, duration);
    assignRetained(_inScene, scene);
    assignRetained(_outScene, running);
    return true;
}

void TransitionScene::setOverlay(LayerColor* overlay)
{
    assignRetained(_overlay, overlay);
}

void TransitionScene::setCover(Node* cover)
{
    assignRetained(_cover, cover);
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    Director* director = Director::getInstance();
    _winSize = director->getWinSize();
    director->getEventDispatcher()->setEnabled(false);

    SceneState* states[2] = {&_inState, &_outState};
    Scene* scenes[2] = {_inScene, _outScene};
    for (int i = 0; i < 2; ++i) {
        if (!scenes[i]) continue;
        SceneState& s = *states[i];
        s.position = scenes[i]->getPosition();
        s.anchor = scenes[i]->getAnchorPoint();
        s.scaleX = scenes[i]->getScaleX();
        s.scaleY = scenes[i]->getScaleY();
        s.rotation = scenes[i]->getRotation();
        s.visible = scenes[i]->isVisible();
        // Kinds turn and scale the scenes about the window's centre.
        scenes[i]->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    }

    if (_outScene) _outScene->onExitTransitionDidStart();
    if (!_inScene->isRunning()) _inScene->onEnter();
    _started = true;
    _progress = 0.f;
    applyProgress(0.f);
    scheduleUpdate();
}

void TransitionScene::update(float dt)
{
    if (_finished || !_started) return;
    _elapsed += dt;
    float t = 1.f;
    if (_duration > 0.f && _elapsed + TIME_EPSILON_SECONDS < _duration)
        t = static_cast<float>(_elapsed / _duration);
    _progress = t;
    applyProgress(t);
    if (t >= 1.f) finish();
}

void TransitionScene::finish()
{
    _finished = true;
    unscheduleUpdate();
    restoreScenes();
    Director* director = Director::getInstance();
    if (_outScene) {
        if (_outScene->isRunning()) _outScene->onExit();
        if (!director->isSceneOnStack(_outScene)) _outScene->cleanup();
    }
    // Another transition may already have taken over from this one (started
    // by the incoming scene's own timers). Then this one only keeps showing
    // its incoming scene until that transition is done with it.
    if (director->getRunningScene() != this || director->getNextScene() != nullptr) return;
    _handedOver = true;
    director->getEventDispatcher()->setEnabled(true);
    // The incoming scene is already entered; the director only makes it the
    // running one at this frame's swap.
    director->replaceScene(_inScene);
}

void TransitionScene::onExit()
{
    if (_started) {
        Director* director = Director::getInstance();
        if (!_finished) {
            // Replaced before the end: the outgoing scene leaves with us.
            restoreScenes();
            if (_outScene && _outScene->isRunning()) {
                _outScene->onExit();
                if (!director->isSceneOnStack(_outScene)) _outScene->cleanup();
            }
        }
        // Unless the director took the incoming scene over, it leaves too.
        if (!_handedOver && _inScene->isRunning()) {
            _inScene->onExit();
            if (!director->isSceneOnStack(_inScene)) _inScene->cleanup();
        }
        if (!_handedOver) director->getEventDispatcher()->setEnabled(true);
        _started = false;
    }
    Scene::onExit();
}

void TransitionScene::restoreScenes()
{
    const SceneState* states[2] = {&_inState, &_outState};
    Scene* scenes[2] = {_inScene, _outScene};
    for (int i = 0; i < 2; ++i) {
        if (!scenes[i]) continue;
        const SceneState& s = *states[i];
        scenes[i]->setPosition(s.position);
        scenes[i]->setAnchorPoint(s.anchor);
        scenes[i]->setScale(s.scaleX, s.scaleY);
        scenes[i]->setRotation(s.rotation);
        scenes[i]->setVisible(s.visible);
    }
}

void TransitionScene::place(Scene* scene, const SceneState& base, const Vec2& offset, float scaleX, float scaleY,
                            float rotation) const
{
    if (!scene) return;
    scene->setPosition(base.position + offset);
    scene->setScale(base.scaleX * scaleX, base.scaleY * scaleY);
    scene->setRotation(base.rotation + rotation);
}

void TransitionScene::visitScene(Renderer* renderer, Scene* scene, const Look& look, uint32_t flags)
{
    if (!scene || !look.shown) return;
    // Each scene is one group, so the upper one covers all of the lower one
    // whatever global z its own nodes use.
    const Rect window(0.f, 0.f, _winSize.width, _winSize.height);
    renderer->pushClip(0.f, look.clipped ? look.clip : window);
    scene->visit(renderer, _modelViewTransform, flags);
    renderer->popClip();
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags)
{
    if (!_visible || !renderer) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _visitOrder = nextVisitOrder();
    if (_inSceneOnTop) {
        visitScene(renderer, _outScene, _outLook, flags);
        visitScene(renderer, _inScene, _inLook, flags);
    } else {
        visitScene(renderer, _inScene, _inLook, flags);
        visitScene(renderer, _outScene, _outLook, flags);
    }
    if (_overlay) _overlay->visit(renderer, _modelViewTransform, flags);
    if (_cover) _cover->visit(renderer, _modelViewTransform, flags);
}

} // namespace stage
