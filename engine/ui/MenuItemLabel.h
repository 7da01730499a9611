#pragma once
// A menu item showing a label (or any node): it swells a little while a
// finger is on it and greys out while disabled.
#include <string>

#include "engine/ui/MenuItem.h"

namespace stage {

class MenuItemLabel : public MenuItem {
public:
    static constexpr float SELECTED_ZOOM = 1.2f;          // scale factor while pressed
    static constexpr float ZOOM_DURATION_SECONDS = 0.1f;
    static constexpr int ZOOM_ACTION_TAG = 0xC0C1;

    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const Callback& callback);
    static MenuItemLabel* create(Node* label, Ref* target, SEL_MenuHandler selector);

    bool initWithLabel(Node* label, const Callback& callback);

    void setLabel(Node* label);
    Node* getLabel() const { return _label; }
    // Changes the text when the item shows a Label, and refits the item.
    void setString(const std::string& text);
    std::string getString() const;

    void setDisabledColor(const Color3B& color);
    const Color3B& getDisabledColor() const { return _disabledColor; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

private:
    void zoomTo(float scale);

    Node* _label = nullptr;
    float _originalScale = 1.f;
    Color3B _colorBackup = Color3B::WHITE;
    Color3B _disabledColor = Color3B(126, 126, 126);
};

} // namespace stage
