#pragma once
// A tutorial sign (kind 14): a board over an empty frame. The index names
// the card the map shows when the hero reaches the sign.
#include "objects/terrain/SolidOrOpenTerrain.h"

class Tutorial : public OpenTerrain {
public:
    static constexpr const char* FRAME = "BLANK.png";
    static constexpr const char* BOARD_FRAME = "bang_go_2.png";
    static constexpr float BOARD_GLOBAL_Z = -38.f;
    // The board is lowered by this much below its centred place.
    static constexpr float BOARD_DROP_PT = 2.f;

    // "Index" (int, default 0) into the integer value.
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static Tutorial* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    int getIndex() const { return _index; }
    // Null when the board's frame is missing.
    stage::Sprite* getBoard() const { return _board; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    Tutorial() = default;

    int _index = 0;
    stage::Sprite* _board = nullptr;
};
