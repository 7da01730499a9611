#pragma once
// The wallet bar at the top of the shop: lives, coins, gems, ice creams,
// magnets and double scores, each an icon with its count, and five hearts for
// the hit points; all read from the stored player record.
#include <array>
#include <string>

#include "engine/scene/Layer.h"

namespace stage {
class Label;
class Sprite;
}

class PlayerInfoBoard : public stage::LayerColor {
public:
    static constexpr const char* COUNT_FONT = "fonts/font_bubble.fnt";
    static constexpr const char* HEART_FRAME = "icon_life_tim.png";
    static constexpr int HEART_COUNT = 5;
    static constexpr float HEIGHT_PT = 44.f;
    enum COUNTER { COUNTER_LIFE, COUNTER_COIN, COUNTER_GEM, COUNTER_KEM, COUNTER_MAGNET, COUNTER_X2, COUNTER_COUNT };

    static PlayerInfoBoard* create();
    bool init() override;
    void onExit() override;

    // Every counter and heart from the player record.
    void updatePlayerInfoBoard();
    void changeLife();
    void changeCoin();
    void changeGem();
    void changeKem();
    void changeManget();
    void changeX2();
    // Heart k (1 to 5) shows exactly when the player has at least k hit points.
    void changeHeathPoint();

    // The text a counter shows ("" when its label is missing).
    std::string getCounterText(int counter) const;
    int getShownHearts() const;

protected:
    PlayerInfoBoard() = default;

private:
    void setCounter(int counter, int value);

    std::array<stage::Label*, COUNTER_COUNT> _labels{};
    std::array<stage::Sprite*, HEART_COUNT> _hearts{};
};
