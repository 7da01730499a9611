#pragma once
// The view of one list entry: the slot, the entry's picture in it and the
// amount ("x%d") at its bottom.
#include <string>

#include "engine/scene/Sprite.h"

namespace stage {
class Label;
}

class ShopItemSprite : public stage::Sprite {
public:
    static constexpr const char* SLOT_FRAME = "shop_glassware.png";
    static constexpr const char* FONT = "BerlinSansFBDemi-Bold.ttf";
    static constexpr float FONT_SIZE = 18.f;

    static ShopItemSprite* create(const std::string& frame, int amount);

    void setItemSpriteFrame(const std::string& frame);
    void setAmount(int amount);
    stage::Sprite* getItemSprite() const { return _itemSprite; }
    stage::Label* getAmountLabel() const { return _amountLabel; }
    const std::string& getItemFrame() const { return _itemFrame; }

protected:
    ShopItemSprite() = default;

private:
    stage::Sprite* _itemSprite = nullptr;
    stage::Label* _amountLabel = nullptr;
    std::string _itemFrame;
};
