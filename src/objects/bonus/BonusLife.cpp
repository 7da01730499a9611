/*
 * Builds this pickup from a map record through the shared bonus template.
 */
#include "objects/bonus/BonusLife.h"

BonusLife* BonusLife::create(TILE_MAP_DATA& record)
{
    return createBonusKind<BonusLife>(record, FRAME, GAME_OBJECT_TYPE_2_LIFE);
}
