#pragma once
// A level icon (or its diamond) on the world map: a picture item that the
// map's own tap recogniser drives rather than a menu. It is disabled for the
// menu it sits in, yet its callback fires when the recogniser selects it.
// Hovering squeezes it a little, selecting pops it and then fires.
#include <functional>
#include <string>

#include "engine/ui/MenuItemSprite.h"

namespace stage {
class ActionInterval;
}

class LevelItem : public stage::MenuItemSprite {
public:
    static constexpr float HOVER_STEP_SECONDS = 0.04f;
    static constexpr float SELECT_GROW_SECONDS = 0.08f;
    static constexpr float SELECT_SHRINK_SECONDS = 1.f / 30.f;
    static constexpr float UNSELECT_SECONDS = 0.1f;
    static constexpr float SELECT_SCALE = 1.05f;
    // Action tag of the item's own scale animations.
    static constexpr int ANIMATION_TAG = 0x1E7E;

    // The item on the frames `normal` and `selected` (also its disabled
    // picture); null when a frame is missing.
    static LevelItem* create(const std::string& normal, const std::string& selected, const Callback& callback);

    // Fires the callback whether or not the item is enabled.
    void activate() override;
    // Pops the item and then fires; nothing while it is already selected.
    void selected() override;
    void unselected() override;
    bool selfInit(const std::string& normal, const std::string& selected, const Callback& callback);
    // The finger rests on the item; nothing when it already is hovered.
    void hovered();
    void unhovered();

    stage::ActionInterval* createSelectedAction();
    stage::ActionInterval* createUnselectedAction();
    stage::ActionInterval* createHoveredAction();
    stage::ActionInterval* createUnhoveredAction();
    bool getHovered() const { return _hovered; }
    void setHovered(bool hovered) { _hovered = hovered; }

    // Whether the world point falls on the item: 0 <= x < width and
    // 0 <= y <= height in the item's own points.
    bool isTouchMe(const stage::Vec2& worldPoint) const;

protected:
    LevelItem() = default;

private:
    void runAnimation(stage::ActionInterval* animation);

    Callback _levelCallback;
    bool _hovered = false;
};
