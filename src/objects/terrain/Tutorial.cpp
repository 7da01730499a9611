/*
 * Places a tutorial sign's board over its blank frame and carries the sign's index between map
 * properties, record and object: parse() fills the record, selfInit() reads it, and
 * serializedInstanceData() writes it back.
 */
#include "objects/terrain/Tutorial.h"

#include "engine/render/Texture2D.h"

using namespace stage;

void Tutorial::parse(const ValueMap& properties, TILE_MAP_DATA& record)
{
    auto index = properties.find("Index");
    record.intValue = index == properties.end() ? 0 : index->second.asInt();
    record.type = GAME_OBJECT_TYPE_2_TUTORIAL;
}

Tutorial* Tutorial::create(TILE_MAP_DATA& record)
{
    return createTerrainKind<Tutorial>(record, FRAME);
}

void Tutorial::selfInit(TILE_MAP_DATA& record)
{
    initFromRecord(record, GAME_OBJECT_TYPE_2_TUTORIAL);
    _index = record.intValue;
    _board = Sprite::createWithSpriteFrameName(BOARD_FRAME);
    // The index is already stored here, so a sign without a board still serializes correctly.
    if (!_board) {
        STAGE_LOG_WARN("Tutorial: no sprite frame \"%s\"; the sign has no board", BOARD_FRAME);
        return;
    }
    const float boardHeight = _board->getContentSize().height;
    _board->setGlobalZOrder(BOARD_GLOBAL_Z);
    // A board exactly one cell tall gets y = 0 - 2 = -2; a taller one rises by half its extra
    // height.
    _board->setPosition(Vec2(getContentSize().width / 2.f, (boardHeight - CELL_SIZE) / 2.f - BOARD_DROP_PT));
    if (Texture2D* texture = _board->getTexture()) texture->setAliasTexParameters();
    addChild(_board);
}

void Tutorial::serializedInstanceData(TILE_MAP_DATA& record)
{
    record.type = GAME_OBJECT_TYPE_2_TUTORIAL;
    record.intValue = _index;
}
