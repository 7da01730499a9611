#pragma once
// The first picture of the game: the intro image on white, which fades out
// after a moment and gives way to the splash.
#include "engine/scene/Layer.h"

namespace stage {
class Scene;
class Sprite;
}

class IntroScene : public stage::LayerColor {
public:
    static constexpr const char* IMAGE_FILE = "intro_image.png";
    // The image stays this long before it starts to fade.
    static constexpr float SHOW_SECONDS = 1.f;
    static constexpr float FADE_SECONDS = 0.5f;

    // A scene holding one intro layer.
    static stage::Scene* createScene();
    static IntroScene* create();
    bool init() override;
    void onEnter() override;

    // Replaces the running scene by the splash, without a transition.
    void onGotoSplash();

    stage::Sprite* getImage() const { return _image; }

protected:
    IntroScene() = default;

private:
    stage::Sprite* _image = nullptr;
};
