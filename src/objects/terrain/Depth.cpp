/*
 * Builds pit cells and reports landings on them. The sprite starts from the transparent frame and
 * takes the record's look afterwards, so a bad look cannot make the factory fail and leave the
 * cell without its pit.
 */
#include "objects/terrain/Depth.h"

#include "engine/scene/SpriteFrameCache.h"

using namespace stage;

void Depth::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto smoke = properties.find("HasSmoke");
    record.flag = smoke != properties.end() && smoke->second.asBool();
    auto image = properties.find("ImageIndex");
    record.imageName = image == properties.end() ? std::string() : image->second.asString();
    record.type = GAME_OBJECT_TYPE_2_DEPTH;
}

Depth* Depth::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<Depth>(record, FRAME);
}

void Depth::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_DEPTH);
    // Kept even when the frame turns out to be missing, so saving the pit writes back the same
    // name.
    _imageName = record.imageName;
    _hasSmoke = record.flag;
    if (!_imageName.empty()) {
        // A pit whose look is missing stays an invisible pit.
        if (SpriteFrameCache::getInstance()->getSpriteFrameByName(_imageName)) setSpriteFrame(_imageName);
        else STAGE_LOG_WARN("Depth: no sprite frame \"%s\"; the pit stays invisible", _imageName.c_str());
    }
}

void Depth::collideAtTop(Ref* target, SEL_CallFuncN member)
{
    // Both the target and the member must be given; otherwise the landing goes unreported.
    if (target && member) (target->*member)(this);
}

void Depth::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_DEPTH;
    record.imageName = _imageName;
    record.flag = _hasSmoke;
}
