/*
 * Builds sprites and picture buttons from names, loads sprite sheets, and plays effects subject to
 * the player's settings. Buttons get each of their pictures through the same lookup as plain
 * sprites, so a sheet has to be loaded before a name can resolve to one of its frames. Nothing is
 * kept here: the frame cache, the settings and the audio engine are shared singletons, asked anew
 * on each call.
 */
#include "ui/UiFactory.h"

#include "data/ConfigInfo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItemSprite.h"

using namespace stage;

namespace {

// How much a picture without its own pressed form darkens while pressed.
const Color3B PRESSED_TINT(170, 170, 170);

} // namespace

Sprite* UiFactory::createSprite(const std::string& name)
{
    // An empty name means no picture was wanted, so it gives null without an error in the log.
    if (name.empty()) return nullptr;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (SpriteFrame* frame = cache->getSpriteFrameByName(name)) return Sprite::createWithSpriteFrame(frame);
    if (FileUtils::getInstance()->isFileExist(name)) return Sprite::create(name);
    STAGE_LOG_ERROR("UiFactory: no frame or image '%s'", name.c_str());
    return nullptr;
}

MenuItemSprite* UiFactory::createButton(const std::string& normal, const std::function<void(Ref*)>& callback,
                                        const std::string& selected, const std::string& disabled)
{
    Sprite* normalImage = createSprite(normal);
    if (!normalImage) return nullptr;
    // The pressed form needs a sprite of its own even when it shows the normal picture, else the
    // tint below would darken the unpressed button too.
    Sprite* selectedImage = selected.empty() ? createSprite(normal) : createSprite(selected);
    if (selectedImage && selected.empty()) selectedImage->setColor(PRESSED_TINT);
    Sprite* disabledImage = disabled.empty() ? nullptr : createSprite(disabled);
    MenuItemSprite* item = MenuItemSprite::create(normalImage, selectedImage, disabledImage, callback);
    if (item) item->setName(normal);
    return item;
}

bool UiFactory::loadSheet(const std::string& plist)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (cache->isSpriteFramesWithFileLoaded(plist)) return true;
    return cache->addSpriteFramesWithFile(plist);
}

bool UiFactory::isSoundOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    // Without a config the answer is off, so effects stay silent.
    return config && config->getTurnOnSound();
}

bool UiFactory::isMusicOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnMusic();
}

unsigned UiFactory::playEffect(const std::string& path)
{
    if (!isSoundOn()) return 0;
    return AudioEngine::getInstance()->playEffect(path);
}

void UiFactory::playClick()
{
    playEffect(CLICK_SOUND);
}
