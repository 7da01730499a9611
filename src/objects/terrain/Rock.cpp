/*
 * Builds a one-frame block from a map record, hops it when it is hit from below, and writes it
 * back to a record.
 */
#include "objects/terrain/Rock.h"

#include "engine/actions/Actions.h"

using namespace stage;

void Rock::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto image = properties.find("ImageIndex");
    record.imageName = image == properties.end() ? std::string() : image->second.asString();
    if (!record.imageName.empty()) record.type = GAME_OBJECT_TYPE_2_ROCK;
}

Rock* Rock::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<Rock>(record, record.imageName);
}

void Rock::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_ROCK);
    _imageName = record.imageName;
    usePixelFiltering();
}

void Rock::collideAtBottom(Ref*, SEL_CallFuncN)
{
    if (_bumping) return;
    _bumping = true;
    // The force holds only for the rise: 0.1 s up by 4 points with force 1, then 0.1 s down with
    // force 0, and only then is another hop taken.
    _force = 1.f;
    runAction(Sequence::create(MoveBy::create(BUMP_HALF_SECONDS, Vec2(0.f, BUMP_HEIGHT_PT)),
                               CallFunc::create([this] { _force = 0.f; }),
                               MoveBy::create(BUMP_HALF_SECONDS, Vec2(0.f, -BUMP_HEIGHT_PT)),
                               CallFunc::create([this] { _bumping = false; })));
}

void Rock::serializedInstanceData(TILE_MAP_DATA& record)
{
    // Read from the object, since a subclass may have changed the kind in selfInit().
    record.type = getObjectType();
    record.imageName = _imageName;
}
