/*
 * Keeps up to three child pictures and shows the one that fits the item's state. The create
 * overloads end in initWithNormalSprite, which fills the slots through the setters. Each setter
 * leaves the child handling to replaceImage and then refreshes the visibility; selected,
 * unselected and setEnabled refresh it too, after the base class has handled the change. The
 * refresh works only from _enabled, _selected and the slots, so it can be repeated at any time.
 */
#include "engine/ui/MenuItemSprite.h"

namespace stage {

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, const Callback& callback)
{
    return create(normalImage, selectedImage, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       const Callback& callback)
{
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Ref* target,
                                       SEL_MenuHandler selector)
{
    return create(normalImage, selectedImage, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage, Ref* target,
                                       SEL_MenuHandler selector)
{
    // The item is built with an empty callback, and the target is attached only when that
    // succeeded.
    MenuItemSprite* item = create(normalImage, selectedImage, disabledImage, Callback());
    if (item) item->setTarget(target, selector);
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                          const Callback& callback)
{
    if (!initWithCallback(callback)) return false;
    setNormalImage(normalImage);
    setSelectedImage(selectedImage);
    setDisabledImage(disabledImage);
    return true;
}

// Takes the slot by reference so that one routine serves all three pictures. A null image empties
// the slot, and the picture already there is left alone.
void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    if (slot == image) return;
    if (image) {
        // A picture taken from another item (or parent) moves here.
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        addChild(image);
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    replaceImage(_normalImage, image);
    // Only the normal picture sets the size; a larger selected or disabled one does not widen the
    // item.
    setContentSize(_normalImage ? _normalImage->getContentSize() : Size::ZERO);
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // Without a picture for the state, the normal one stands in.
    Node* shown = _normalImage;
    // Disabled wins over pressed: an item disabled under a finger shows its disabled picture, or
    // the normal one if it has none, but not the selected one.
    if (!_enabled && _disabledImage) shown = _disabledImage;
    else if (_enabled && _selected && _selectedImage) shown = _selectedImage;
    for (Node* image : {_normalImage, _selectedImage, _disabledImage})
        if (image) image->setVisible(image == shown);
}

} // namespace stage
