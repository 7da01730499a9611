#pragma once
// The busy indicator: a four-frame spinner ("loading_item_1.png" ...
// "loading_item_4.png" of a loaded sheet, 0.2 s a frame) that turns while
// started and is hidden while stopped.
#include "engine/scene/Sprite.h"

class LoadingItem : public stage::Sprite {
public:
    static constexpr int FRAME_COUNT = 4;
    static constexpr float FRAME_SECONDS = 0.2f;
    static constexpr int SPIN_ACTION_TAG = 0x10AD;

    static LoadingItem* create();
    bool initItem();

    void start();
    void stop();
    bool isSpinning() const { return _spinning; }

protected:
    LoadingItem() = default;

private:
    bool _spinning = false;
};
