/*
 * Builds this pickup from a map record through the shared bonus template.
 */
#include "objects/bonus/BonusHeath.h"

BonusHeath* BonusHeath::create(TILE_MAP_DATA& record)
{
    return createBonusKind<BonusHeath>(record, FRAME, GAME_OBJECT_TYPE_2_BLOOD);
}
