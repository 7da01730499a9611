/*
 * Builds picture menu items from file names. The create overloads fill in a missing disabled
 * picture or callback and end in the one that takes three files and a callback, which turns each
 * name into a sprite and passes the sprites to the sprite-based base class. The setters swap one
 * state's picture by the same conversion.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/scene/Sprite.h"

namespace stage {

namespace {

// An empty name gives null, which stands for a state without a picture, and no sprite is created
// for it.
Node* spriteFor(const std::string& file)
{
    return file.empty() ? nullptr : Sprite::create(file);
}

} // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile)
{
    // The empty callback leaves the item without an action until setCallback or setTarget supplies
    // one.
    return create(normalFile, selectedFile, disabledFile, Callback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const Callback& callback)
{
    return create(normalFile, selectedFile, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, const Callback& callback)
{
    auto* item = new MenuItemImage();
    if (item->initWithNormalImage(normalFile, selectedFile, disabledFile, callback)) {
        item->autorelease();
        return item;
    }
    // Deleted directly because an item that failed to initialise has not been handed to
    // autorelease.
    delete item;
    return nullptr;
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile, Ref* target,
                                     SEL_MenuHandler selector)
{
    return create(normalFile, selectedFile, std::string(), target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Ref* target, SEL_MenuHandler selector)
{
    MenuItemImage* item = create(normalFile, selectedFile, disabledFile, Callback());
    // The target is set after creation, since initialisation takes only a callback; setTarget then
    // clears that empty callback. A failed creation is passed on as null.
    if (item) item->setTarget(target, selector);
    return item;
}

bool MenuItemImage::initWithNormalImage(const std::string& normalFile, const std::string& selectedFile,
                                        const std::string& disabledFile, const Callback& callback)
{
    return initWithNormalSprite(spriteFor(normalFile), spriteFor(selectedFile), spriteFor(disabledFile), callback);
}

void MenuItemImage::setNormalImageFile(const std::string& file)
{
    setNormalImage(spriteFor(file));
}

void MenuItemImage::setSelectedImageFile(const std::string& file)
{
    setSelectedImage(spriteFor(file));
}

void MenuItemImage::setDisabledImageFile(const std::string& file)
{
    setDisabledImage(spriteFor(file));
}

} // namespace stage
