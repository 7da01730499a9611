/*
 * Shows one picture centred on white for a fixed time, then replaces its scene with the splash;
 * onEnter starts the countdown and onGotoSplash ends it.
 */
#include "ui/IntroScene.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "ui/SplashScene.h"

using namespace stage;

Scene* IntroScene::createScene()
{
    Scene* scene = Scene::create();
    IntroScene* layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

IntroScene* IntroScene::create()
{
    auto* layer = new IntroScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool IntroScene::init()
{
    if (!LayerColor::initWithColor(Color4B(255, 255, 255, 255))) return false;
    Director* director = Director::getInstance();
    const Size size = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    // No sheet is loaded yet: the intro is a picture file of its own.
    _image = Sprite::create(IMAGE_FILE);
    if (_image) {
        // The origin is added because the visible area need not start at 0,0.
        _image->setPosition(Vec2(origin.x + size.width / 2.f, origin.y + size.height / 2.f));
        addChild(_image);
    } else {
        STAGE_LOG_ERROR("IntroScene: no intro picture '%s'; the splash follows all the same", IMAGE_FILE);
    }
    return true;
}

void IntroScene::onEnter()
{
    LayerColor::onEnter();
    auto next = CallFunc::create([this] { onGotoSplash(); });
    if (_image) {
        // The fade runs on the picture alone, so the white layer stays behind it until the scene
        // changes.
        _image->runAction(Sequence::create(DelayTime::create(SHOW_SECONDS), FadeOut::create(FADE_SECONDS), next));
    } else {
        // Without a picture the layer itself waits for both times together, so the splash comes
        // after the same delay.
        runAction(Sequence::create(DelayTime::create(SHOW_SECONDS + FADE_SECONDS), next));
    }
}

void IntroScene::onGotoSplash()
{
    Scene* splash = SplashScene::createScene();
    // When no splash can be made, the intro stays the running scene.
    if (!splash) {
        STAGE_LOG_ERROR("IntroScene: the splash could not be made");
        return;
    }
    Director::getInstance()->replaceScene(splash);
}
