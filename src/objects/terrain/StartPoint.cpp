/*
 * Puts a looping portal skeleton on a blank node that serves as either the start or the finish,
 * told apart only by the kind in its record.
 */
#include "objects/terrain/StartPoint.h"

#include "engine/skeleton/SkeletonAnimation.h"

using namespace stage;

StartPoint* StartPoint::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<StartPoint>(record, FRAME);
}

void StartPoint::selfInit(TILE_MAP_DATA& record)
{
    // A record of a kind other than the finish becomes a start portal.
    initFromRecord(record, record.type == GAME_OBJECT_TYPE_2_COMPLETE ? GAME_OBJECT_TYPE_2_COMPLETE
                                                                       : GAME_OBJECT_TYPE_2_START_POINT);
    setAnchorPoint(Vec2::ZERO);
    setGlobalZOrder(PORTAL_GLOBAL_Z);
    _portal = SkeletonAnimation::createWithFile(PORTAL_JSON, PORTAL_ATLAS, PORTAL_ART_SCALE);
    if (!_portal) {
        STAGE_LOG_WARN("StartPoint: no portal skeleton \"%s\"; the portal shows nothing", PORTAL_JSON);
        return;
    }
    _portal->setPosition(Vec2(0.f, PORTAL_ART_Y_PT));
    _portal->setGlobalZOrder(PORTAL_ART_GLOBAL_Z);
    _portal->setAnimation(0, "animation", true);
    addChild(_portal);
}

void StartPoint::serializedInstanceData(TILE_MAP_DATA& record)
{
    // Taken from the object, not from a constant, so a finish portal is saved as a finish.
    record.type = getObjectType();
}
