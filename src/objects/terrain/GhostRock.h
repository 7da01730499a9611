#pragma once
// A blinking block (kind 17): shown and solid, then hidden and passable,
// flipping every Timer seconds. Rocks that start the same way (their group
// key) blink in step: a new rock takes the phase of the first live rock of
// its group, so one rebuilt after its cell scrolled back stays in step too.
// The map steps every live ghost rock once a frame.
#include <string>
#include <vector>

#include "objects/terrain/BaseTerrain.h"

class GhostRock : public BaseTerrain {
public:
    // The look of the walls a lock raises behind the hero.
    static constexpr const char* LOCK_WALL_FRAME = "da_anhien.png";
    static constexpr int FRAMES_PER_SECOND = 60;

    // "ImageIndex", "IsVisible" and "Timer" (seconds); only a positive
    // timer makes a ghost rock.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    // A shown rock of the lock wall's look with the given timer.
    static void parse(TILE_MAP_DATA& record, int timer);
    static GhostRock* create(TILE_MAP_DATA& record);
    // The rock's own answer, or false where no rock is built.
    static bool canCollideWithGameObject(GameObject* terrain, int type, GameObject* object);
    // Every ghost rock alive now, in the order they were built.
    static const std::vector<GhostRock*>& getLiveRocks() { return s_rocks; }

    ~GhostRock() override;

    // Takes the phase of the first other live rock of the same group.
    virtual void startAnimation();
    virtual void selfInit(TILE_MAP_DATA& record);

    // One frame: the countdown, and a flip when it runs out.
    void update(float dt) override;
    // Kind 17, the look, the group key and the timer in seconds.
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool canCollideWith(GameObject*) override { return _visible; }
    bool isAllowCollide() override { return _visible; }
    bool canCollideTopWith(GameObject*) override { return _visible; }
    bool canCollideBottomWith(GameObject*) override { return _visible; }
    bool canCollideLeftWith(GameObject*) override { return _visible; }
    bool canCollideRightWith(GameObject*) override { return _visible; }

    bool getIsVisible() const { return _visible; }
    bool getGroupKey() const { return _groupKey; }
    int getPeriod() const { return _period; }
    int getCountdown() const { return _countdown; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    GhostRock() = default;

    void show(bool visible);

    std::string _imageName;
    bool _visible = true;
    bool _groupKey = true;
    int _period = 0;
    int _countdown = 0;

    static std::vector<GhostRock*> s_rocks;
};
