#pragma once
// The terrain family: blocks and special cells of the level grid (kinds 1 to
// 17). `parse` fills a record from a tile's properties and `create` builds
// the kind the record names. Terrain never moves on its own and has no
// contact body; its collision answers tell the map what stops whom.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "game/GameObject.h"

class BaseTerrain : public GameObject {
public:
    // Ordinary blocks draw here; kinds that draw elsewhere set their own.
    static constexpr float TERRAIN_GLOBAL_Z = -41.f;

    // Reads the tile's "ObjectType" and the properties of that kind; an
    // absent or unknown name writes nothing.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    // The kind's object, or null (not a terrain kind, or a missing frame).
    static GameObject* create(TILE_MAP_DATA& record);

    // Whether a moving object other than the hero is stopped by a cell of
    // terrain type `type` (its live object `terrain`, maybe null). "Left" is
    // the terrain's left face: the object moves right into it.
    static bool canCollideTopWithGameObject(GameObject* terrain, int type, GameObject* object);
    static bool canCollideBottomWithGameObject(GameObject* terrain, int type, GameObject* object);
    static bool canCollideLeftWithGameObject(GameObject* terrain, int type, GameObject* object);
    static bool canCollideRightWithGameObject(GameObject* terrain, int type, GameObject* object);

    // Non-zero for a moment after the block was bumped from below.
    virtual float getForce() { return _force; }
    virtual GameObject* createBonusWhenCollideAtBottom(stage::Sprite*) { return nullptr; }
    virtual bool isSecretItem() { return false; }
    // True when the block's removal also opens its cell.
    virtual bool shouldRemoveTerrain() { return false; }
    // Face rules of kinds whose solidity depends on who walks into them (a
    // boss's jump marker): whether `object` is stopped by the left or the
    // right face. Ordinary terrain stops nobody through these.
    virtual bool blocksAtLeftFace(GameObject*) { return false; }
    virtual bool blocksAtRightFace(GameObject*) { return false; }

    // Terrain has no contact body; it reports nothing by default.
    void createBody(b2World*) override {}
    void collideAtBottom(stage::Ref*, stage::SEL_CallFuncN) override {}
    void collideAtTop(stage::Ref*, stage::SEL_CallFuncN) override {}
    void collideAtLeft(stage::Ref*, stage::SEL_CallFuncN) override {}
    void collideAtRight(stage::Ref*, stage::SEL_CallFuncN) override {}
    void saveInstaneState() override
    {
        if (!getIsDeath()) GameObject::saveInstaneState();
    }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    BaseTerrain();
    // The fields every kind takes from its record: position, cell, kind.
    void initFromRecord(const TILE_MAP_DATA& record, GAME_OBJECT_TYPE_2 type);
    // Tiles join without seams under nearest-neighbour sampling.
    void usePixelFiltering();
    // A block's sound effect, played only while the sound setting is on.
    static void playTerrainSound(const char* file);
    // A tile property, or null when the tile has none of that name.
    static const stage::Value* findProperty(const stage::ValueMap& properties, const char* name);

    float _force = 0.f;
};

// Builds one terrain kind the way every kind's factory does: the sprite from
// `frame`, then `selfInit(record)`; null (and the object freed) when the
// frame is missing.
template <typename Kind>
Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame)
{
    auto* object = new Kind();
    if (frame.empty() || !object->initWithSpriteFrameName(frame)) {
        STAGE_LOG_WARN("terrain kind %d: no sprite frame \"%s\"; cell (%d, %d) stays without an object",
                       static_cast<int>(record.type), frame.c_str(), record.row, record.column);
        delete object;
        return nullptr;
    }
    object->selfInit(record);
    object->autorelease();
    return object;
}
