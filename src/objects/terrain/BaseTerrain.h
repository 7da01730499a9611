#pragma once
// The terrain family: blocks and special cells of the level grid (kinds 1 to
// 17). `parse` fills a record from a tile's properties and `create` builds
// the kind the record names.
#include "engine/core/Value.h"
#include "game/GameObject.h"

class BaseTerrain : public GameObject {
public:
    // Reads the tile's "ObjectType" and the properties of that kind; an
    // absent or unknown name writes nothing.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    // The kind's object, or null.
    static GameObject* create(TILE_MAP_DATA& record);

    // Non-zero for a moment after the block was bumped from below.
    virtual float getForce() { return _force; }
    virtual GameObject* createBonusWhenCollideAtBottom(stage::Sprite*) { return nullptr; }
    virtual bool isSecretItem() { return false; }
    // True when the block's removal also opens its cell.
    virtual bool shouldRemoveTerrain() { return false; }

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
    BaseTerrain() = default;
    float _force = 0.f;
};
