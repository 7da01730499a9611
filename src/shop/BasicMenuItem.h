#pragma once
// The base of the game's picture buttons: a sprite menu item that plays an
// action when a finger lands on it and another when the finger leaves. The
// actions are made on demand by the subclass and kept for the next press.
#include <string>

#include "engine/ui/MenuItemSprite.h"

namespace stage {
class Action;
}

class BasicMenuItem : public stage::MenuItemSprite {
public:
    ~BasicMenuItem() override;

    void selected() override;
    void unselected() override;

    // Builds the item from the normal frame (the selected frame is kept by the
    // subclasses that show it); false when the normal frame is missing.
    virtual bool selfInit(const std::string& normalFrame, const std::string& selectedFrame, const Callback& callback);
    // No action in the base.
    virtual stage::Action* createSelectedAction() { return nullptr; }
    virtual stage::Action* createUnselectedAction() { return nullptr; }
    virtual stage::Action* createAppearAction() { return nullptr; }
    virtual stage::Action* createDisapearAction() { return nullptr; }

protected:
    BasicMenuItem() = default;
    // Runs a fresh copy of the kept action (made on first use) on the item.
    void runKept(stage::Action*& kept, stage::Action* (BasicMenuItem::*make)());

    stage::Action* _selectedAction = nullptr;
    stage::Action* _unselectedAction = nullptr;
};
