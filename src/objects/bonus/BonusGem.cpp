/*
 * Builds a gem from a map record through the shared bonus template.
 */
#include "objects/bonus/BonusGem.h"

BonusGem* BonusGem::create(TILE_MAP_DATA& record)
{
    return createBonusKind<BonusGem>(record, FRAME, GAME_OBJECT_TYPE_2_GEM);
}
