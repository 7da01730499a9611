#pragma once
// A boss's jump marker (kind 12): invisible and never in the hero's way.
// For a live boss that jumps (kinds 33 to 36) its left face is solid when it
// reads "Left" and its right face when it reads "Right"; touching that face
// with the hero above is what makes the boss jump.
#include <string>

#include "objects/terrain/SolidOrOpenTerrain.h"

class RockToJump : public OpenTerrain {
public:
    static constexpr const char* FRAME = "TRANSPARENT.png";

    // "MoveDirection" ("Left" or "Right").
    static void parse(const stage::ValueMap& properties, TILE_MAP_DATA& record);
    static RockToJump* create(TILE_MAP_DATA& record);

    virtual void selfInit(TILE_MAP_DATA& record);
    void serializedInstanceData(TILE_MAP_DATA& record) override;

    bool allowJumpOnLeft() const { return _moveDirection == "Left"; }
    bool allowJumpOnRight() const { return _moveDirection == "Right"; }
    // The face rules the map's cell test reads for moving objects.
    bool blocksAtLeftFace(GameObject* object) override;
    bool blocksAtRightFace(GameObject* object) override;

    const std::string& getMoveDirectionText() const { return _moveDirection; }

protected:
    template <typename Kind>
    friend Kind* createTerrainKind(TILE_MAP_DATA& record, const std::string& frame);

    RockToJump() = default;

    static bool isJumpingBoss(GameObject* object);

    std::string _moveDirection;
};
