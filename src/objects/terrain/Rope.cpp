/*
 * Draws the rope as a child sprite of a node that itself shows a blank frame, so the rope can sit
 * 16 points to the side of the cell's corner.
 */
#include "objects/terrain/Rope.h"

#include "engine/render/Texture2D.h"

using namespace stage;

void Rope::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    const Value* image = findProperty(properties, "ImageIndex");
    record.imageName = image ? image->asString() : std::string();
    // An empty name leaves the record's kind as it was.
    if (!record.imageName.empty()) record.type = GAME_OBJECT_TYPE_2_ROPE;
}

Rope* Rope::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<Rope>(record, FRAME);
}

void Rope::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_ROPE);
    setAnchorPoint(Vec2::ZERO);
    // Kept before the sprite is tried, so a rope whose frame is missing still saves its name.
    _imageName = record.imageName;
    _rope = Sprite::createWithSpriteFrameName(_imageName);
    if (!_rope) {
        STAGE_LOG_WARN("Rope: no sprite frame \"%s\"; the rope shows nothing", _imageName.c_str());
        return;
    }
    _rope->setPosition(Vec2(ROPE_X_PT, 0.f));
    _rope->setGlobalZOrder(TERRAIN_GLOBAL_Z);
    if (Texture2D* texture = _rope->getTexture()) texture->setAliasTexParameters();
    addChild(_rope);
}

void Rope::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_ROPE;
    record.imageName = _imageName;
}
