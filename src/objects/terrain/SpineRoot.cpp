/*
 * Loads a decoration frame and shifts it so that one edge lines up with its cell; the shift is not
 * saved, because selfInit() works it out from the record's position.
 */
#include "objects/terrain/SpineRoot.h"

using namespace stage;

void SpineRoot::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto image = properties.find("ImageIndex");
    if (image == properties.end()) return;
    record.imageName = image->second.asString();
    record.type = GAME_OBJECT_TYPE_2_SPINE_ROOT;
}

SpineRoot* SpineRoot::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<SpineRoot>(record, record.imageName);
}

void SpineRoot::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_SPINE_ROOT);
    _imageName = record.imageName;
    setGlobalZOrder(ROOT_GLOBAL_Z);
    usePixelFiltering();
    const float halfHeight = getContentSize().height / 2.f;
    const float halfCell = CELL_SIZE / 2.f;
    // The shift is half the frame's height less half a cell, up for the bush and down for the
    // rest. A frame one cell tall does not move; one two cells tall moves by half a cell.
    if (_imageName == BUSH_FRAME) setPosition(Vec2(record.position.x, record.position.y + halfHeight - halfCell));
    else setPosition(Vec2(record.position.x, record.position.y - halfHeight + halfCell));
}

void SpineRoot::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_SPINE_ROOT;
    record.imageName = _imageName;
}
