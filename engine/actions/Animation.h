#pragma once
// Frame animation: an Animation is a list of sprite frames shown for a fixed
// time each, a number of times; Animate plays one on a sprite as an action.
#include "engine/actions/Action.h"
#include "engine/core/Vector.h"
#include "engine/scene/SpriteFrame.h"

namespace stage {

class Sprite;
class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    // `delay` is the time each frame shows, in seconds.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops = 1);
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops);

    void addSpriteFrame(SpriteFrame* frame);
    const Vector<SpriteFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<SpriteFrame*>& frames) { _frames = frames; }

    void setDelayPerUnit(float delay);
    float getDelayPerUnit() const { return _delayPerUnit; }
    // Passes through the frames per run; 0 counts as 1.
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }
    // Whether the sprite gets its earlier frame back when the animation stops.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    // One pass through the frames, in seconds (loops not counted).
    float getDuration() const;
    Animation* clone() const;

private:
    Animation() = default;
    Vector<SpriteFrame*> _frames;
    float _delayPerUnit = 0.f;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an Animation on the sprite it runs on: frame i shows from i × delay
// into each pass. At the end the last frame stays, or the sprite's earlier
// frame comes back when the animation asks for it (also when stopped early).
// Runs on anything but a sprite do nothing.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animation* _animation = nullptr;
    Sprite* _sprite = nullptr;
    SpriteFrame* _originalFrame = nullptr;
    long _shownIndex = -1;
};

} // namespace stage
