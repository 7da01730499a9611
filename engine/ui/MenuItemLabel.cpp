/*
 * Wraps a node as a menu item that answers touches by scaling and shows the disabled state by
 * colour. The label is a child sharing the item's bottom-left corner, and the item takes its size.
 * Presses come in through selected and unselected, which run a tagged zoom around the remembered
 * _originalScale. Disabling saves the label's colour in _colorBackup, and enabling puts it back.
 */
#include "engine/ui/MenuItemLabel.h"

#include "engine/actions/IntervalActions.h"
#include "engine/ui/Label.h"

namespace stage {

MenuItemLabel* MenuItemLabel::create(Node* label)
{
    return create(label, Callback());
}

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback)
{
    auto* item = new MenuItemLabel();
    if (item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector)
{
    MenuItemLabel* item = create(label, Callback());
    if (item) item->setTarget(target, selector);
    return item;
}

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback)
{
    if (!initWithCallback(callback)) return false;
    _originalScale = 1.f;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    if (label == _label) return;
    if (label) {
        if (label->getParent()) label->removeFromParentAndCleanup(false);
        addChild(label);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(Vec2::ZERO);
        // Saved before the grey covers it, so a label given to a disabled item regains its own
        // colour on enabling.
        _colorBackup = label->getColor();
        if (!_enabled) label->setColor(_disabledColor);
    }
    if (_label) removeChild(_label, true);
    _label = label;
    setContentSize(_label ? _label->getContentSize() : Size::ZERO);
}

void MenuItemLabel::setString(const std::string& text)
{
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setString(text);
        setContentSize(label->getContentSize());
    }
}

std::string MenuItemLabel::getString() const
{
    if (auto* label = dynamic_cast<Label*>(_label)) return label->getString();
    return std::string();
}

void MenuItemLabel::setDisabledColor(const Color3B& color)
{
    _disabledColor = color;
    if (!_enabled && _label) _label->setColor(color);
}

void MenuItemLabel::zoomTo(float scale)
{
    // Both directions share one tag, so a new zoom replaces the running one instead of competing
    // with it for the scale.
    stopActionByTag(ZOOM_ACTION_TAG);
    Action* zoom = ScaleTo::create(ZOOM_DURATION_SECONDS, scale);
    zoom->setTag(ZOOM_ACTION_TAG);
    runAction(zoom);
}

void MenuItemLabel::activate()
{
    if (!_enabled) return;
    // A running zoom would go on changing the scale after the reset, so it is stopped first.
    stopActionByTag(ZOOM_ACTION_TAG);
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!_enabled) return;
    MenuItem::selected();
    // The scale to return to is the one before any zoom, even when a
    // previous zoom back has not finished.
    if (!getActionByTag(ZOOM_ACTION_TAG)) _originalScale = getScale();
    // Starting from 1 the target is 1.2. Pressed again at 1.1 during the zoom back, it is still
    // 1.2 and not 1.32.
    zoomTo(_originalScale * SELECTED_ZOOM);
}

void MenuItemLabel::unselected()
{
    if (!_enabled) return;
    MenuItem::unselected();
    zoomTo(_originalScale);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Without this return a second disabling would save the grey as the colour to restore.
    if (_enabled == enabled) return;
    if (_label) {
        if (enabled) {
            _label->setColor(_colorBackup);
        } else {
            _colorBackup = _label->getColor();
            _label->setColor(_disabledColor);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace stage
