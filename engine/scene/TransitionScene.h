#pragma once
// A scene that stands between the outgoing scene and the incoming one for a
// fixed time, draws both its own way, and then hands the window to the
// incoming scene. Touches are off while it runs. Every kind leaves both
// scenes exactly as it found them (position, scale, rotation, anchor,
// visibility).
#include "engine/core/Geometry.h"
#include "engine/scene/Scene.h"

namespace stage {

class LayerColor;

class TransitionScene : public Scene {
public:
    // Which way a flip turns.
    enum class Orientation { LEFT_OVER, RIGHT_OVER, UP_OVER, DOWN_OVER };

    ~TransitionScene() override;

    // Seconds; negative counts as zero. The outgoing scene is the one running
    // when the transition is made. Fails (null from create) without an
    // incoming scene or when it is the running scene itself.
    bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    // Progress 0..1 of the run so far.
    float getProgress() const { return _progress; }
    // True once the run has ended.
    bool isFinished() const { return _finished; }
    // True once the director has been asked to run the incoming scene.
    bool isHandedOver() const { return _handedOver; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    TransitionScene() = default;

    // Called with the progress 0..1 on entering and on every frame, ending
    // with exactly 1; a kind moves the scenes and sets what is drawn.
    virtual void applyProgress(float t) = 0;

    // What one scene looks like this frame.
    struct Look {
        bool shown = true;
        bool clipped = false;
        Rect clip;  // window points
    };
    Look _inLook;
    Look _outLook;
    bool _inSceneOnTop = true;
    // Drawn over both scenes when set (owned, retained).
    LayerColor* _overlay = nullptr;
    void setOverlay(LayerColor* overlay);
    // An extra node drawn over both scenes (owned, retained).
    Node* _cover = nullptr;
    void setCover(Node* cover);

    // The window in points, taken when the transition starts.
    Size _winSize;

    // Scenes as they were before the transition moved them; a kind places
    // them relative to these.
    struct SceneState {
        Vec2 position;
        Vec2 anchor;
        float scaleX = 1.f;
        float scaleY = 1.f;
        float rotation = 0.f;
        bool visible = true;
    };
    SceneState _inState;
    SceneState _outState;
    void place(Scene* scene, const SceneState& base, const Vec2& offset, float scaleX, float scaleY,
               float rotation) const;

private:
    friend class Director;
    void finish();
    void restoreScenes();
    void visitScene(Renderer* renderer, Scene* scene, const Look& look, uint32_t flags);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.f;
    double _elapsed = 0.0;
    float _progress = 0.f;
    bool _started = false;
    bool _finished = false;
    bool _handedOver = false;
};

// The shared body of the kinds' create(): construct, init, autorelease; null
// when init fails. Kinds keep their constructors public for it.
template <class T, class... Extra>
T* createTransition(float duration, Scene* scene, Extra... extra)
{
    T* transition = new T(extra...);
    if (transition->initWithDuration(duration, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

} // namespace stage
