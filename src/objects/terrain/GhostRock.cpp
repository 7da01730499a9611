/*
 * Runs blocks that switch between shown and hidden on a frame countdown, and keeps a list of the
 * live ones so that a new rock can copy the phase of its group. The list holds plain pointers:
 * create adds a rock and the destructor takes it out.
 */
#include "objects/terrain/GhostRock.h"

#include <algorithm>

using namespace stage;

std::vector<GhostRock*> GhostRock::s_rocks;

void GhostRock::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* image = findProperty(properties, "ImageIndex");
    const Value* visible = findProperty(properties, "IsVisible");
    const Value* timer = findProperty(properties, "Timer");
    record.imageName = image ? image->asString() : std::string();
    // Without "IsVisible" the flag keeps the value the record came with.
    if (visible) record.flag = visible->asBool();
    record.intValue = timer ? timer->asInt() : 0;
    if (record.intValue > 0) record.type = GAME_OBJECT_TYPE_2_GHOST_ROCK;
}

void GhostRock::parse(TILE_MAP_DATA& record, int timer)
{
    record.imageName = LOCK_WALL_FRAME;
    record.flag = true;
    record.intValue = timer;
    record.type = GAME_OBJECT_TYPE_2_GHOST_ROCK;
}

GhostRock* GhostRock::create(TILE_MAP_DATA& record)
{
    GhostRock* rock = createTerrainKind<GhostRock>(record, record.imageName);
    // Added only after selfInit has run, so the new rock looks for its phase among the older ones.
    if (rock) s_rocks.push_back(rock);
    return rock;
}

GhostRock::~GhostRock()
{
    std::erase(s_rocks, this);
}

bool GhostRock::canCollideWithGameObject(GameObject* terrain, int, GameObject* object)
{
    return terrain && terrain->canCollideWith(object);
}

void GhostRock::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_GHOST_ROCK);
    _imageName = record.imageName;
    _visible = _groupKey = record.flag;
    // Seconds become frames: a timer of 2 gives 120, so the 120th update flips the rock.
    _period = _countdown = record.intValue * FRAMES_PER_SECOND;
    if (!_visible) setOpacity(0);
    usePixelFiltering();
    startAnimation();
}

void GhostRock::startAnimation()
{
    for (GhostRock* other : s_rocks) {
        if (other == this || other->_groupKey != _groupKey) continue;
        // Only the phase is copied; the period stays the rock's own, so rocks stay in step only if
        // their timers match.
        _countdown = other->_countdown;
        show(other->_visible);
        return;
    }
}

void GhostRock::show(bool visible)
{
    _visible = visible;
    setOpacity(visible ? 255 : 0);
}

void GhostRock::update(float)
{
    _countdown -= 1;
    if (_countdown > 0) return;
    _countdown = _period;
    show(!_visible);
}

void GhostRock::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_GHOST_ROCK;
    record.imageName = _imageName;
    // Saves the starting state, not the current one; a rock saved while hidden would otherwise
    // come back in the other group.
    record.flag = _groupKey;
    record.intValue = _period / FRAMES_PER_SECOND;
}
