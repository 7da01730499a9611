// One frame of the level: the hero's move against the cells, the camera,
// every other object's move, the per-object updates, the physics step and
// what each touching pair means.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "data/ConfigInfo.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/ui/Label.h"
#include "game/GameObject.h"
#include "game/LevelScore.h"
#include "game/SimpleContactListener.h"
#include "game/SimpleMap.h"
#include "objects/bonus/BaseBonus.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/player/Player.h"
#include "objects/terrain/BaseTerrain.h"
#include "objects/terrain/GhostRock.h"
#include "objects/terrain/Water.h"

using namespace stage;

namespace {

const char* const LAND_SOUND = "sync_assets/sound/Land.ogg";
const char* const ENEMY_DIE_SOUND = "sync_assets/sound/EnemyDie.ogg";
const char* const SCORE_FONT = "BerlinSansFBDemi-Bold.ttf";
const char* const EAT_BONUS_FONT = "fonts/font_eatbonus.fnt";
const char* const STARS_PARTICLE = "particle/stars.plist";
const char* const BLOCK_COIN_FRAME = "Coin_3.png";

// A hero falling beside a wall slides down at most this fast.
constexpr float WALL_SLIDE_LIMIT_PT = 16.f;
// The camera catches up with the ground this fast, and by single points
// when close.
constexpr float CAMERA_FAST_STEP_PT = 4.f;
constexpr float CAMERA_SLOW_STEP_PT = 1.f;
// Walkers on a bumped block survive when they only hang over its edge.
constexpr float BUMP_EDGE_GRACE_PT = 4.f;
// The band at the top of a water area where the hero splashes.
constexpr float WATER_SPLASH_BAND_PT = 5.f;
// The magnet reaches this many cells from the hero.
constexpr int MAGNET_REACH_CELLS = 7;
// A tutorial sign is passed once the hero is this far from it.
constexpr float TUTORIAL_LEAVE_PT = 64.f;
// A ghost rock made by opening a lock never times out.
constexpr int LOCK_GHOST_ROCK_TIMER = 9999;
// Counted upwards from the row of the hero's feet.
constexpr int LOCK_GHOST_ROCK_CELLS = 3;
// Score labels over the map.
constexpr float SCORE_LABEL_SCALE = 1.3f;
// The grow action runs beside the others, while hold and fade follow each other, so a label's
// total life depends on how its sequence is put together.
constexpr float LABEL_GROW_SECONDS = 0.5f;
constexpr float LABEL_RISE_SECONDS = 0.5f;
constexpr float LABEL_HOLD_SECONDS = 0.6f;
constexpr float LABEL_FADE_SECONDS = 0.5f;
// A coin out of a block.
constexpr float BLOCK_COIN_SCALE = 0.5f;
constexpr float BLOCK_COIN_GROWN_SCALE = 1.2f;
constexpr float BLOCK_COIN_LABEL_OFFSET_PT = 10.f;
// A star out of a block rises this far.
constexpr float BLOCK_STAR_RISE_PT = 64.f;
// Bottoms closer than this are the same bottom.
constexpr float SAME_BOTTOM_PT = 0.01f;

// Ranges that merely touch do not overlap. Against a cell from 32 to 64, a box from 10 to 40
// overlaps, but boxes from 0 to 32 and from 64 to 96 do not. That is what lets a hero stand flush
// against a wall or on a floor without being stopped by it.
bool overlaps(float l, float r, float a, float b)
{
    return (l >= a && l < b) || (r > a && r <= b) || (l <= a && r >= b);
}

bool soundOn()
{
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnSound();
}

void playSound(const char* file)
{
    if (soundOn()) AudioEngine::getInstance()->playEffect(file);
}

// The body's user data holds the owning object as an integer. A null fixture gives null, and so
// does a body whose user data was left at zero, so callers test the result.
GameObject* objectOf(b2Fixture* fixture)
{
    if (!fixture) return nullptr;
    return reinterpret_cast<GameObject*>(fixture->GetBody()->GetUserData().pointer);
}

// Two bonuses never act on each other, so the physics world need not test
// their pairs; coins often sit in rows that touch.
class BonusPairFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        // The library's own category and group rules decide first; the bonus rule can only refuse
        // more pairs, not allow one they refused.
        if (!b2ContactFilter::ShouldCollide(a, b)) return false;
        GameObject* first = objectOf(a);
        GameObject* second = objectOf(b);
        return !(first && second && isBonusType(first->getObjectType()) && isBonusType(second->getObjectType()));
    }
};

// Takes the distance still to go and returns this frame's step. A distance of a cell or more gives
// 4 points, 12.5 gives 1 if the cell is larger than that, and 0.4 gives 0.4, so the last step
// lands exactly on the goal.
float cameraStep(float s)
{
    if (s >= CELL_SIZE) return CAMERA_FAST_STEP_PT;
    if (s >= 1.f) return CAMERA_SLOW_STEP_PT;
    return s;
}

} // namespace

// ---------------------------------------------------------------- the hero's frame

void SimpleMap::idle(MOVE_DIRECTION)
{
    // The other objects, the camera and the physics step are all driven from heroStep, so
    // returning here holds them still too once the level has ended.
    if (!_player || !_levelEnded.empty()) return;
    // The water state is set before the hero is asked for its velocity, so this frame's answer can
    // already depend on it.
    _player->setPlayerInWater(isPlayerInWater(_player));
    heroStep(_player->idlev2());
}

void SimpleMap::walk(MOVE_DIRECTION direction)
{
    run(direction);
}

void SimpleMap::run(MOVE_DIRECTION direction)
{
    if (!_player || !_levelEnded.empty()) return;
    _player->setPlayerInWater(isPlayerInWater(_player));
    heroStep(_player->runv2(direction));
}

// The velocity is added to the position with no time factor, so it is a distance per frame. The
// cell test corrects next in place and reports the sides it hit, and balanceAfterCollide then
// settles the hero's state and runs the rest of the frame.
void SimpleMap::heroStep(const Vec2& velocity)
{
    Vec2 v = velocity;
    const Vec2 old = _player->getPosition();
    Vec2 next = old + v;
    bool standsOnCentre = false;
    const int mask = internalDetectCollision(old, next, standsOnCentre);
    balanceAfterCollide(mask, v, next, standsOnCentre);
}

void SimpleMap::jump(JUMP_DIRECTION jump, MOVE_DIRECTION direction)
{
    if (!_player || !_levelEnded.empty()) return;
    // Nothing moves here; the jump shows in the velocity that the next idle or run asks for.
    _player->jumpv2(jump, direction);
}

// The hero's shot is thrown in SimpleMapEnemies.cpp.

// ---------------------------------------------------------------- the hero against the cells

int SimpleMap::internalDetectCollision(const Vec2& old, Vec2& next, bool& standsOnCentre)
{
    // The vertical move is settled first and the horizontal one second, because the height reached
    // decides which cells count as walls. next is corrected in place and the return value joins
    // the COLLIDE_ flags of the sides that were hit.
    standsOnCentre = false;
    if (!_player) return 0;
    Player* hero = _player;
    // The box belongs to the position before the move. Corrections below therefore add the gap
    // between a cell's edge and this box's edge to old, whatever the anchor of the hero is.
    const Rect box = hero->getBoundingBox();
    Vec2 d = next - old;
    Rect moved = box;
    int firstColumn = 0;
    int lastColumn = 0;
    int bottomRow = 0;
    int topRow = 0;
    // Finds the rows and columns touched by the box after the move. It is a lambda because a push
    // by a ghost rock changes d, and the range must then be worked out again.
    auto computeRange = [&] {
        moved = box;
        moved.origin = moved.origin + d;
        const CELL_COORDINATE low = getRelativeCoordinateForLocalPosition(Vec2(moved.getMinX(), moved.getMinY()));
        const CELL_COORDINATE high = getRelativeCoordinateForLocalPosition(Vec2(moved.getMaxX(), moved.getMaxY()));
        firstColumn = std::max(_minColumn, low.column);
        lastColumn = high.column;
        bottomRow = low.row;
        topRow = high.row > _maxRow ? _maxRow - 1 : high.row;
    };
    computeRange();
    const int centreColumn = getRelativeCoordinateForLocalPosition(old).column;
    auto solidCell = [this](int row, int column) -> CELL* {
        CELL* cell = getCell(row, column);
        return cell && cell->solid ? cell : nullptr;
    };
    // A solid cell whose object is not built answers by its terrain kind.
    auto allowsTop = [hero](CELL* cell) {
        return cell->terrain ? cell->terrain->canCollideTopWith(hero)
                             : BaseTerrain::canCollideTopWithGameObject(nullptr, cell->terrainType, hero);
    };

    // The height span used by the wall tests. It is cut at the floor or ceiling that stopped the
    // hero. With feet sinking to 30 and a floor top at 32, the span starts at 32, so the floor
    // cell from 0 to 32 no longer overlaps and cannot act as a wall.
    float extentBottom = moved.getMinY();
    float extentTop = moved.getMaxY();
    int mask = 0;
    // A move with no vertical part also comes here, so a hero whose d.y is 0 gets no floor test
    // and the mask lacks COLLIDE_BOTTOM.
    if (d.y >= 0.f) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            CELL* cell = solidCell(topRow, column);
            if (!cell) continue;
            const bool stops = cell->terrain
                                   ? cell->terrain->isAllowCollide()
                                   : BaseTerrain::canCollideBottomWithGameObject(nullptr, cell->terrainType, hero);
            if (!stops) continue;
            const Rect r = cell->getBound();
            // The unmoved box is used across, so a block counts only if it is over the hero before
            // the step.
            if (!overlaps(box.getMinX(), box.getMaxX(), r.getMinX(), r.getMaxX())) continue;
            // Brings the head flush with the block: old.y 100, head at 148 and block bottom at 150
            // give 102.
            next.y = old.y + (r.getMinY() - box.getMaxY());
            if (cell->terrain)
                cell->terrain->collideAtBottom(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
            mask = COLLIDE_TOP;
            extentTop = r.getMinY();
            // One block is hit per frame, the leftmost that qualifies, even when the head spans
            // two.
            break;
        }
    } else {
        bool landed = false;
        float landingTop = 0.f;
        // Brings the feet flush with the cell's top: with old.y and the box bottom both at 100 and
        // a top of 96, next.y becomes 96. The edge loop below can call this for more than one
        // cell, and each built terrain is then told of the landing.
        auto land = [&](CELL* cell) {
            const Rect r = cell->getBound();
            next.y = old.y + (r.getMaxY() - box.getMinY());
            landingTop = r.getMaxY();
            landed = true;
            if (cell->terrain)
                cell->terrain->collideAtTop(this, callfuncN_selector(SimpleMap::handleCollideAtTopTerrain));
        };
        // The column comes from the position before the move, so the block under the hero's middle
        // wins over those under its sides. standsOnCentre passes this on, and balanceAfterCollide
        // needs it to tell firm ground from a corner.
        CELL* centre = solidCell(bottomRow, centreColumn);
        if (centre && allowsTop(centre)) {
            land(centre);
            standsOnCentre = true;
        } else {
            // The edge of a block under the box's side holds the hero too.
            for (int column = firstColumn; column <= lastColumn; ++column) {
                if (column == centreColumn) continue;
                CELL* cell = solidCell(bottomRow, column);
                if (!cell || !allowsTop(cell)) continue;
                const Rect r = cell->getBound();
                // A cell whose top is above the feet stands beside the hero and is not a floor;
                // without this test a fall along a wall would lift the hero onto it.
                if (r.getMaxY() > box.getMinY()) continue;
                if (!overlaps(moved.getMinX(), moved.getMaxX(), r.getMinX(), r.getMaxX())) continue;
                land(cell);
            }
        }
        if (landed) {
            // A ghost rock grown around the hero pushes it out to the left.
            for (int row = bottomRow + 1; row < topRow; ++row) {
                CELL* cell = solidCell(row, centreColumn);
                if (!cell || cell->terrainType != GAME_OBJECT_TYPE_2_GHOST_ROCK || !allowsTop(cell)) continue;
                // Puts the right side of the hero against the rock's left face. d and the range
                // are then refreshed, so the wall test below works from the pushed position.
                next.x = old.x + (cell->getBound().getMinX() - box.getMaxX());
                d = next - old;
                computeRange();
                firstColumn = std::clamp(firstColumn, _minColumn, std::max(_maxColumn, _minColumn));
                lastColumn = std::clamp(lastColumn, _minColumn, std::max(_maxColumn, _minColumn));
            }
            mask = COLLIDE_BOTTOM;
            extentBottom = landingTop;
        }
    }

    // d.x may have turned negative through the push above, in which case the left side is tested
    // even if the hero was walking right.
    if (d.x < 0.f) {
        for (int row = bottomRow; row <= topRow; ++row) {
            CELL* cell = solidCell(row, firstColumn);
            if (!cell) continue;
            if (cell->terrain ? !cell->terrain->canCollideRightWith(hero)
                              : !BaseTerrain::canCollideRightWithGameObject(nullptr, cell->terrainType, hero))
                continue;
            const Rect r = cell->getBound();
            if (!overlaps(extentBottom, extentTop, r.getMinY(), r.getMaxY())) continue;
            // The left side is set against the cell's right face, and the flag is added to the one
            // for floor or ceiling.
            next.x = old.x + (r.getMaxX() - box.getMinX());
            mask |= COLLIDE_LEFT;
            break;
        }
    } else if (d.x > 0.f) {
        const int column = getRelativeCoordinateForLocalPosition(Vec2(moved.getMaxX(), moved.getMinY())).column;
        for (int row = bottomRow; row <= topRow; ++row) {
            CELL* cell = solidCell(row, column);
            if (!cell) continue;
            if (cell->terrain ? !cell->terrain->canCollideLeftWith(hero)
                              : !BaseTerrain::canCollideLeftWithGameObject(nullptr, cell->terrainType, hero))
                continue;
            const Rect r = cell->getBound();
            // Only a cell beside the box decides: the ground ahead at the
            // feet lets the walk go on to the wall above it.
            if (!overlaps(extentBottom, extentTop, r.getMinY(), r.getMaxY())) continue;
            if (cell->terrainType == GAME_OBJECT_TYPE_2_LOCK_ROCK) {
                // The lock opens for the hero and the way back closes over
                // the hero's height, from the row its feet stand in. A cell
                // that is solid already (the ground under the feet) keeps its
                // own block: two objects in one cell would lose one of them.
                const int feetRow = getRelativeCoordinateForLocalPosition(Vec2(next.x, extentBottom)).row;
                for (int i = 0; i < LOCK_GHOST_ROCK_CELLS; ++i) {
                    CELL* behind = getCell(feetRow + i, firstColumn - 1);
                    if (!behind || behind->solid) continue;
                    TILE_MAP_DATA record;
                    GhostRock::parse(record, LOCK_GHOST_ROCK_TIMER);
                    record.row = behind->row;
                    record.column = behind->column;
                    record.position = getLocalPositionForCoordinate(behind->row, behind->column);
                    // The rock is entered as a record of the cell as well as built, and the record
                    // is marked as made during play.
                    record.isCreatedAtRuntime = true;
                    behind->solid = true;
                    behind->terrainType = GAME_OBJECT_TYPE_2_GHOST_ROCK;
                    behind->records.push_back(record);
                    prepareGameObjectOnMap(behind);
                    _lockCells.push_back(behind);
                }
                if (GameObject* lock = cell->terrain) {
                    forgetObject(lock);
                    lock->removeFromParentAndCleanup(true);
                }
                cell->terrain = nullptr;
                cell->solid = false;
                cell->terrainType = GAME_OBJECT_TYPE_2_NONE;
                // Leaves before next.x is corrected and before a side flag is set, so the hero
                // keeps its full step into the cell that was just emptied.
                break;
            }
            // The right side meets the cell's left face: old.x 100, right side at 116 and a face
            // at 120 give 104.
            next.x = old.x + (r.getMinX() - box.getMaxX());
            mask |= COLLIDE_RIGHT;
            break;
        }
    }
    return mask;
}

// ---------------------------------------------------------------- other objects against the cells

int SimpleMap::internalDetectCollision(GameObject* object, const Vec2& old, Vec2& next)
{
    if (!object) return 0;
    // A dead object at or beyond the top or bottom of the screen reports a landing without any
    // cell test, and the callers answer COLLIDE_BOTTOM by resetting its vertical velocity.
    if (object->getIsDeath()) {
        const float screenY = next.y + getPositionY();
        if (screenY <= 0.f || screenY >= _visibleSize.height) return COLLIDE_BOTTOM;
    }
    const int type = object->getObjectType();
    if (type == GAME_OBJECT_TYPE_2_POISON_BUTTERFLY) {
        // Butterflies fly through blocks; only the map's edges hold them.
        int mask = 0;
        if (next.x < 0.f) {
            next.x = 0.f;
            mask = COLLIDE_LEFT;
        } else if (next.x > _mapWidth) {
            next.x = _mapWidth;
            mask = COLLIDE_RIGHT;
        }
        if (next.y > _mapHeight) {
            next.y = _mapHeight;
            mask |= COLLIDE_TOP;
        }
        return mask;
    }

    const Rect box = object->getBoundingBox();
    const Vec2 d = next - old;
    Rect moved = box;
    moved.origin = moved.origin + d;
    const CELL_COORDINATE low = getRelativeCoordinateForLocalPosition(Vec2(moved.getMinX(), moved.getMinY()));
    const CELL_COORDINATE high = getRelativeCoordinateForLocalPosition(Vec2(moved.getMaxX(), moved.getMaxY()));
    const int firstColumn = std::max(low.column, 0);
    const int lastColumn = high.column;
    const int bottomRow = low.row;
    const int topRow = std::min(high.row, _rows - 1);
    GameObject* lastTerrain = nullptr;
    // A cell with no built terrain is answered for by the last terrain met in this call, while its
    // own terrainType is passed beside it. The remembered object is kept across the three passes
    // below, so their order matters.
    auto terrainOf = [&lastTerrain](CELL* cell) {
        if (cell->terrain) lastTerrain = cell->terrain;
        return cell->terrain ? cell->terrain : lastTerrain;
    };
    auto solidCell = [this](int row, int column) -> CELL* {
        CELL* cell = getCell(row, column);
        return cell && cell->solid ? cell : nullptr;
    };

    int mask = 0;
    float extentBottom = moved.getMinY();
    if (d.y < 0.f) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            CELL* cell = solidCell(bottomRow, column);
            if (!cell) continue;
            GameObject* terrain = terrainOf(cell);
            if (!BaseTerrain::canCollideTopWithGameObject(terrain, cell->terrainType, object)) continue;
            const Rect r = cell->getBound();
            if (!overlaps(moved.getMinX(), moved.getMaxX(), r.getMinX(), r.getMaxX())) continue;
            // A pit kills a living object and returns 0 with next untouched, so the object goes on
            // falling into it instead of coming to rest on top.
            if (cell->terrainType == GAME_OBJECT_TYPE_2_DEPTH && !object->getIsDeath()) {
                object->runAnimateDeath(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
                return 0;
            }
            auto* block = dynamic_cast<BaseTerrain*>(terrain);
            if (block && block->getForce() > 0.f && type == GAME_OBJECT_TYPE_2_BOX_TRAP && !object->getIsDeath()) {
                // A chest on a block bumped from below only hops: it sits on
                // the block and takes off without landing this frame.
                if (auto* chest = dynamic_cast<BaseEnemy*>(object))
                    chest->runAnimateDeathbyTerrain(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
                // The chest is set on the block's top, but the mask stays 0, so the caller does
                // not reset its vertical velocity and the hop is not cancelled.
                next.y = old.y + (r.getMaxY() - box.getMinY());
                return 0;
            }
            const bool walker = type >= GAME_OBJECT_TYPE_2_BUG && type <= GAME_OBJECT_TYPE_2_SPINE_PORCUPINE;
            if (block && block->getForce() > 0.f && walker) {
                // For a block from 64 to 96 and a grace of 4, a walker is spared if its right side
                // is below 68 or its left side is above 92. A spared walker turns round and then
                // lands as usual.
                const bool hangsOverAnEdge = box.getMaxX() < r.getMinX() + BUMP_EDGE_GRACE_PT ||
                                             box.getMinX() > r.getMaxX() - BUMP_EDGE_GRACE_PT;
                if (!hangsOverAnEdge) {
                    // A walker on a block bumped from below is knocked out.
                    playSound(ENEMY_DIE_SOUND);
                    if (auto* enemy = dynamic_cast<BaseEnemy*>(object)) {
                        enemy->runAnimateDeathbyTerrain(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
                    } else {
                        object->runAnimateDeath(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
                    }
                    LevelScore::getInstance()->insertAnObject(static_cast<GAME_OBJECT_TYPE_2>(type), 1);
                    runAnimBonusScore(object);
                    // No landing is reported here either, which leaves the vertical velocity of
                    // the knocked-out walker alone.
                    return 0;
                }
                object->revertDirection();
            }
            next.y = old.y + (r.getMaxY() - box.getMinY());
            // Raises the lower end of the wall span to the floor's top, so the row being walked on
            // does not stop the walk.
            extentBottom = r.getMaxY();
            mask = COLLIDE_BOTTOM;
            break;
        }
    }
    // A rising object gets no side test, so it passes walls until it starts to come down or moves
    // level.
    if (d.y <= 0.f && d.x != 0.f) {
        const bool right = d.x > 0.f;
        const int column =
            right ? getRelativeCoordinateForLocalPosition(Vec2(moved.getMaxX(), moved.getMinY())).column : firstColumn;
        for (int row = bottomRow; row <= topRow; ++row) {
            CELL* cell = solidCell(row, column);
            if (!cell) continue;
            GameObject* terrain = terrainOf(cell);
            const bool stops = right ? BaseTerrain::canCollideLeftWithGameObject(terrain, cell->terrainType, object)
                                     : BaseTerrain::canCollideRightWithGameObject(terrain, cell->terrainType, object);
            if (!stops) continue;
            const Rect r = cell->getBound();
            if (!overlaps(extentBottom, moved.getMaxY(), r.getMinY(), r.getMaxY())) continue;
            // With a built terrain this kind ignores blocks that do not allow a collision, and
            // those that do are told they were struck on the side before the object is stopped.
            if (type == GAME_OBJECT_TYPE_2_ICREAM && cell->terrain) {
                if (!cell->terrain->isAllowCollide()) continue;
                cell->terrain->collideAtLeft(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
            } else if (cell->terrainType == GAME_OBJECT_TYPE_2_ROCK_TO_JUMP) {
                // A jump marker never blocks; a boss meeting its face may jump.
                bossMeetsJumpMarker(object);
                // The search goes on to the next row, so a real wall above or below the marker can
                // still stop the object.
                continue;
            }
            if (right) {
                next.x = old.x + (r.getMinX() - box.getMaxX());
                mask |= COLLIDE_RIGHT;
            } else {
                next.x = old.x + (r.getMaxX() - box.getMinX());
                mask |= COLLIDE_LEFT;
            }
            break;
        }
    }
    // The box before the move is used across, as in the hero's test, and the correction puts the
    // object's top flush with the block's underside.
    if (d.y > 0.f) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            CELL* cell = solidCell(topRow, column);
            if (!cell) continue;
            GameObject* terrain = terrainOf(cell);
            if (!BaseTerrain::canCollideBottomWithGameObject(terrain, cell->terrainType, object)) continue;
            const Rect r = cell->getBound();
            if (!overlaps(box.getMinX(), box.getMaxX(), r.getMinX(), r.getMaxX())) continue;
            next.y = old.y + (r.getMinY() - box.getMaxY());
            mask = COLLIDE_TOP;
        }
    }
    return mask;
}

// ---------------------------------------------------------------- after the hero's test

void SimpleMap::balanceAfterCollide(int mask, Vec2& v, Vec2& next, bool standsOnCentre)
{
    if (!_player) return;
    Player* hero = _player;
    LevelScore* score = LevelScore::getInstance();
    // A hero that dropped below the map's bottom edge, where no pit caught
    // it, is lost the same way: nothing under it will ever hold it again.
    const bool fellOffTheMap = hero->getPositionY() + hero->getContentSize().height < 0.f;
    if (_fallenIntoPit || fellOffTheMap || score->getHeathPoint() <= 0) {
        if (_resetState) _resetState();
        if (_showDialog) _showDialog();
        endLevel("died");
        return;
    }

    // Takes the nearest whole cell height as the new ground, so small differences in the hero's
    // height do not move the camera. With cells of 40, a hero at 83 gives 80.
    auto snapCamera = [this, hero] {
        _cameraFollowing = true;
        _cameraGroundY = std::round(hero->getPositionY() / CELL_SIZE) * CELL_SIZE;
    };
    const bool side = (mask & (COLLIDE_LEFT | COLLIDE_RIGHT)) != 0;
    if (mask & COLLIDE_BOTTOM) {
        bool clung = false;
        // Only a hero coming down from a jump, not yet holding a wall and able to hold one, makes
        // the landing sound or takes hold.
        if (hero->getPlayerStatus() == PLAYER_STATUS_JUMP && hero->isDescending() && !hero->getAnchorToWall() &&
            hero->isPlayerCanAnchorToWall()) {
            if (!hero->getIsShock()) playSound(LAND_SOUND);
            // Taking hold needs a wall at the side and only an edge underfoot. A block under the
            // hero's middle makes it a plain landing, handled further down.
            if (!hero->isPlayerSkyDiving() && !standsOnCentre && side) {
                hero->setAnchorToWall(true);
                clung = true;
            }
        }
        if (clung) {
            snapCamera();
        } else if (!standsOnCentre && side) {
            // Held only by a corner beside a wall: the hero slides down it.
            next.y = hero->getPositionY() + std::max(v.y, -WALL_SLIDE_LIMIT_PT);
        } else if (hero->isFallDown()) {
            hero->balanceFallDownStatus();
            snapCamera();
        }
        if (_syncState) _syncState();
    } else {
        // No floor this frame means the hero is falling; the next landing sees this through
        // isFallDown and sets the balance right.
        hero->setFallDown(true);
    }
    // A blow to the head ends the rise, so the hero does not press on against the block in later
    // frames.
    if (mask & COLLIDE_TOP) hero->forceFallDown();
    if (side) hero->resetForwardVelocity();

    next.x = std::max(next.x, _heroHalfWidth);
    if (next.y >= _topLimit) {
        next.y = _topLimit;
        hero->forceFallDown();
    }
    // Must follow the limits above and come before setPosition, or the difference would be wrong
    // or zero. centerPlayerY reads it to move the camera along.
    _deltaMove = next - hero->getPosition();
    // Both values are worked out while the hero is still at its old place, so the sideways camera
    // follows one step behind. They are applied only after the other objects have moved, whose
    // screen tests therefore use the old camera.
    const float x = centerPlayerX();
    const float y = centerPlayerY();
    internalCollideInMap();
    // Keeps the height of the feet from before the move, so it is still at hand while this frame's
    // contacts are resolved.
    _previousHeroBottom = hero->getBottom();
    hero->setPosition(next);
    hero->setCollision(mask);
    setPosition(Vec2(x, y));

    // The visible area is refreshed for the new camera first, then objects are updated, and the
    // physics step comes last with its contacts.
    updateVisibleTerrainArea();
    removeGameObjectFromVisibleAreav2();
    updateGameObjectFrame();
    updateBox2DWorld(WORLD_STEP_SECONDS);
    // The contacts may have ended the level or taken the hero.
    if (!_levelEnded.empty() || !_player) return;

    // Read after the move, so signs and finish are tested against where the hero now stands.
    const Rect heroBox = hero->getBoundingBox();
    for (const TUTORIAL_POINT& point : _tutorialPoints) {
        // One sign is shown at a time: another can trigger only after _shownTutorial is back at 0.
        if (heroBox.intersectsRect(point.trigger) && _shownTutorial == 0) {
            _shownTutorial = point.index;
            if (point.index >= 1) {
                // The card itself belongs to the game scene.
                if (_displayTutorial) _displayTutorial(point.index);
                else logUnruledOnce("the tutorial card", GAME_OBJECT_TYPE_2_TUTORIAL);
                // Leaves the frame early, so neither the finish test nor the clock runs in the
                // frame that shows a card.
                return;
            }
        }
        // Only the distance across counts. A sign at x 500 is freed once the hero is beyond 564 or
        // before 436, which lets it show again later.
        if (_shownTutorial == point.index && std::fabs(point.position.x - hero->getPositionX()) > TUTORIAL_LEAVE_PT)
            _shownTutorial = 0;
    }

    // The last level of a world is its boss level. With 20 levels to a world, that is level 40 in
    // world 2.
    const bool bossLevel = score->getCurrentLevel() == score->getCurrentWorld() * LevelScore::LEVELS_PER_WORLD;
    // An empty rectangle means there is no finish. The hero's feet must be level with its bottom,
    // so jumping through it does not count, and on a boss level the boss has to be dead first.
    if (_finishRect.size.width > 0.f && heroBox.intersectsRect(_finishRect) &&
        std::fabs(heroBox.getMinY() - _finishRect.getMinY()) < SAME_BOTTOM_PT && (!bossLevel || _bossDied)) {
        if (_showDialog) _showDialog();
        endLevel("finished");
        return;
    }
    // The clock advances by the fixed step, and only in frames that got this far; a frame that
    // ends the level adds no time.
    score->changeCompleteTime(WORLD_STEP_SECONDS);
}

void SimpleMap::endLevel(const char* how)
{
    // The first cause wins. The text serves as both flag and cause, and it is set before any
    // callback, so a callback that comes back here changes nothing.
    if (!_levelEnded.empty()) return;
    _levelEnded = how;
    STAGE_LOG_INFO("SimpleMap: the level has ended, the hero %s", how);
    if (!_player) return;
    if (_levelEnded == "died") {
        // The level flow plays the death its own way (pit or hearts).
        if (_playerDie) _playerDie();
        else _player->playerDie();
    } else {
        runAnimAtFinish();
    }
}

void SimpleMap::runAnimAtFinish()
{
    if (_player) _player->pibAtFinish();
}

void SimpleMap::logUnruledOnce(const char* what, int type)
{
    // The text and the kind together form the key, such as "the tutorial card/7", so the same text
    // is still logged once for each different kind.
    const std::string key = std::string(what) + "/" + std::to_string(type);
    if (std::find(_unruledLogged.begin(), _unruledLogged.end(), key) != _unruledLogged.end()) return;
    _unruledLogged.push_back(key);
    STAGE_LOG_INFO("SimpleMap: %s (kind %d) has no rules yet; it changes nothing", what, type);
}

// ---------------------------------------------------------------- camera

float SimpleMap::centerPlayerX()
{
    if (!_player) return getPositionX();
    // The map moves left as the hero goes right. With an anchor of 200, a hero at 150 gives 50,
    // which is held to 0, and one at 500 gives -300 if the map is wide enough. The std::min keeps
    // the lower limit from passing the upper one, which std::clamp requires.
    return std::clamp(_anchorX - _player->getPositionX(), std::min(_minMapX, 0.f), 0.f);
}

float SimpleMap::centerPlayerY()
{
    float y = getPositionY();
    if (!_player) return y;
    const float minY = std::min(_minMapY, 0.f);
    const float dy = _deltaMove.y;
    if (dy != 0.f) {
        const float screenY = _player->getPositionY() + y;
        // Between the two thresholds a vertical move leaves the camera alone. Beyond them, and
        // moving further out, the map shifts by the same dy, so the hero keeps its height on the
        // screen, and the slow following is dropped.
        if ((screenY > _topThreshold && dy > 0.f) || (screenY < _bottomThreshold && dy < 0.f)) {
            y -= dy;
            _cameraFollowing = false;
        }
    } else if (_cameraFollowing) {
        // How far the ground stands above its wanted screen height. With y at -100, ground at 320
        // and an anchor of 200 it is 20, so the map has to move down; a negative value moves it
        // up.
        const float e = y + _cameraGroundY - _anchorY;
        if (e == 0.f) {
            _cameraFollowing = false;
        } else if (e > 0.f) {
            if (y == minY) {
                _cameraFollowing = false;
            } else {
                // The step is chosen from the shorter of the two distances, to the goal and to the
                // map's limit, so it overshoots neither.
                y -= cameraStep(std::min(e, y - minY));
            }
        } else {
            if (y == 0.f) {
                _cameraFollowing = false;
                y = 0.f;
            } else {
                y += cameraStep(std::min(-e, -y));
            }
        }
    }
    if (y >= 0.f) {
        y = 0.f;
        _cameraFollowing = false;
    }
    // Reaching a limit after a direct shift is caught here. Following stops as well, since the
    // goal may lie past the limit.
    if (y < minY) {
        y = minY;
        _cameraFollowing = false;
    }
    return y;
}

// ---------------------------------------------------------------- other objects

void SimpleMap::internalCollideInMap()
{
    // Enemies and traps move before the attack test, so it sees their new places, and projectiles
    // move after it. The hero is still at its old position throughout.
    internalGameObjectCollideInMap(_enemies);
    updatePositionUnCollideObject(_movingTraps);
    detectEnemyCanAttack();
    internalBulletCollideInMap(_projectiles);
    if (LevelScore::getInstance()->getIsMagnet()) collectBonus();
}

void SimpleMap::internalGameObjectCollideInMap(const std::vector<GameObject*>& list)
{
    // A copy: an enemy that dies on a pit may leave the list meanwhile.
    const std::vector<GameObject*> objects = list;
    for (GameObject* object : objects) {
        if (object->getParent() != this) continue;
        const Vec2 old = object->getPosition();
        Vec2 next = old + object->move();
        const int mask = internalDetectCollision(object, old, next);
        object->setPosition(next);
        // When a side was hit and revertDirection says false, the floor and ceiling answers are
        // skipped for this object.
        if ((mask & (COLLIDE_LEFT | COLLIDE_RIGHT)) && !object->revertDirection()) continue;
        if (mask & COLLIDE_BOTTOM) {
            object->resetVerticalVelocity();
        } else if (mask & COLLIDE_TOP) {
            // Striking a ceiling turns a jumping object downwards at once.
            object->setJumpDirection(JUMP_DIRECTION_DOWN);
        }
    }
}

void SimpleMap::updatePositionUnCollideObject(const std::vector<GameObject*>& list)
{
    const std::vector<GameObject*> objects = list;
    // These objects follow their own path with no cell test, so blocks do not stop them.
    for (GameObject* object : objects) object->setPosition(object->getPosition() + object->move());
}

void SimpleMap::internalBulletCollideInMap(const std::vector<GameObject*>& list)
{
    const std::vector<GameObject*> objects = list;
    for (GameObject* object : objects) {
        if (object->getParent() != this) continue;
        const Vec2 old = object->getPosition();
        Vec2 next = old + object->move();
        int mask = internalDetectCollision(object, old, next);
        // A projectile leaving the screen is treated as if it had hit a wall. On the left it may
        // go one cell beyond the edge, on the right it counts as soon as its position passes the
        // width.
        const float screenX = next.x + getPositionX();
        if (screenX < -CELL_SIZE) {
            mask |= COLLIDE_LEFT;
        } else if (screenX > _visibleSize.width) {
            mask |= COLLIDE_RIGHT;
        }
        object->setPosition(next);
        const bool side = (mask & (COLLIDE_LEFT | COLLIDE_RIGHT)) != 0;
        // Because of the short circuit, revertDirection is called only after a side hit. The
        // landing is handled when there was no side hit or when that call returned true.
        if ((!side || object->revertDirection()) && (mask & COLLIDE_BOTTOM)) object->resetVerticalVelocity();
    }
}

void SimpleMap::collectBonus()
{
    if (!_player) return;
    // Bonuses are drawn to the middle of the hero's height, not to its feet.
    const Vec2 target = _player->getPosition() + Vec2(0.f, _player->getHeight() / 2.f);
    const CELL_COORDINATE heroCell = getRelativeCoordinateForLocalPosition(_player->getPosition());
    const Vec2 origin = getPosition();
    const std::vector<GameObject*> bonuses = _bonuses;
    for (GameObject* object : bonuses) {
        auto* bonus = dynamic_cast<BaseBonus*>(object);
        if (!bonus) continue;
        const CELL_COORDINATE c = getRelativeCoordinateForLocalPosition(bonus->getPosition());
        // Adding the map's position turns the cell's place into screen coordinates, so the margins
        // below leave out bonuses near or beyond the screen's edges.
        const Vec2 centre = getLocalPositionForCoordinate(c) + origin;
        if (centre.x < CELL_SIZE || centre.x > _visibleSize.width - CELL_SIZE / 2.f) continue;
        if (centre.y < CELL_SIZE || centre.y > _visibleSize.height - CELL_SIZE / 2.f) continue;
        // The reach is a square, not a circle: a hero in column 10 draws from columns 3 to 17,
        // corners included.
        if (std::abs(c.column - heroCell.column) > MAGNET_REACH_CELLS) continue;
        if (std::abs(c.row - heroCell.row) > MAGNET_REACH_CELLS) continue;
        // The flag matters beyond this method: updateBox2DWorld moves the bodies of flagged
        // bonuses only, so an unflagged one would leave its body behind when it flies.
        bonus->setIsCollect(true);
        bonus->moveToPlayer(target);
    }
}

bool SimpleMap::isPlayerInWater(GameObject* object)
{
    if (!object) return false;
    const Vec2 p = object->getPosition();
    for (WATER_AREA& area : _waterAreas) {
        if (!area.isActive) continue;
        const Rect& r = area.rectangle;
        const bool across = p.x >= r.getMinX() && p.x <= r.getMaxX();
        // With the surface at 300, a position from 295 to 300 splashes and counts as in the water.
        // Deeper positions count through containsPoint below, without a splash.
        if (across && p.y <= r.getMaxY() && p.y >= r.getMaxY() - WATER_SPLASH_BAND_PT) {
            if (area.node) area.node->splash(p.x);
            return true;
        }
        if (r.containsPoint(p)) return true;
    }
    return false;
}

void SimpleMap::updateGameObjectFrame()
{
    // The lists are walked as copies, since an update may add or take away objects.
    for (GameObject* rock : std::vector<GameObject*>(_ghostRocks)) rock->update(WORLD_STEP_SECONDS);
    for (GameObject* enemy : std::vector<GameObject*>(_enemies)) enemy->update(WORLD_STEP_SECONDS);
    BaseBonus::updateFrame(std::vector<GameObject*>(_bonuses));
    if (_player) _player->update(WORLD_STEP_SECONDS);
}

// ---------------------------------------------------------------- physics and contacts

void SimpleMap::updateBox2DWorld(float seconds)
{
    if (!_world) return;
    // Made at the first step and owned by the map. The world keeps bare pointers to both, so they
    // have to live for as long as it steps.
    if (!_contactListener) {
        _contactListener = std::make_unique<SimpleContactListener>();
        _world->SetContactListener(_contactListener.get());
        _contactFilter = std::make_unique<BonusPairFilter>();
        _world->SetContactFilter(_contactFilter.get());
    }
    _world->Step(seconds, PHYSICS_ITERATIONS, PHYSICS_ITERATIONS);

    // The bodies follow the nodes, not the other way round. They are moved after the step, so the
    // contacts resolved below come from where the bodies were set a frame earlier.
    if (_player) _player->updateBodyPosition();
    for (GameObject* enemy : _enemies) {
        // The body of a dead enemy is no longer carried along with its falling sprite.
        if (!enemy->getIsDeath()) enemy->updateBodyPosition();
    }
    for (GameObject* bonus : _bonuses) {
        if (bonus->getIsCollect()) bonus->updateBodyPosition();
    }
    for (GameObject* projectile : _projectiles) projectile->updateBodyPosition();
    for (GameObject* trap : _movingTraps) trap->updateBodyPosition();

    resolveContacts();
    // Removal waits until the pairs have been gone through, so one rule does not take away an
    // object that a later pair still names.
    flushRemovalQueue();
}

void SimpleMap::resolveContacts()
{
    auto* listener = static_cast<SimpleContactListener*>(_contactListener.get());
    if (!listener || listener->getContacts().empty()) return;
    // The objects of every pair are read before any rule runs; a pair
    // counts only while both objects are still on the map with a body (an
    // object that left may be gone, so it is only compared, never used).
    std::vector<std::pair<GameObject*, GameObject*>> pairs;
    pairs.reserve(listener->getContacts().size());
    for (const SimpleContactListener::Pair& pair : listener->getContacts())
        pairs.emplace_back(objectOf(pair.first), objectOf(pair.second));
    // Collected once before the loop, so it shows who was on the map before the first rule ran.
    std::unordered_set<const Node*> live;
    for (Node* child : getChildren()) live.insert(child);

    for (auto [a, b] : pairs) {
        if (!a || !b || !live.count(a) || !live.count(b)) continue;
        // A tag of 0 takes an object out of all contact rules while it is still on the map.
        if (!a->getTag() || !b->getTag()) continue;
        int ta = a->getObjectType();
        int tb = b->getObjectType();
        if (isEnemyType(ta) && isEnemyType(tb)) {
            resolveEnemyPair(a, b);
            continue;
        }
        // The hero, when in the pair, goes first.
        if (tb == GAME_OBJECT_TYPE_2_PLAYER) {
            std::swap(a, b);
            std::swap(ta, tb);
        }
        if (ta == GAME_OBJECT_TYPE_2_PLAYER) {
            auto* hero = static_cast<Player*>(a);
            if (isBonusType(tb)) {
                // Eating comes first, while the bonus is whole; its removal is only asked for here
                // and carried out by flushRemovalQueue.
                hero->eatBonus(b);
                queueRemoval(b);
            } else if (tb == GAME_OBJECT_TYPE_2_RIVIVAL_POINT) {
                b->collideAtTop(nullptr, nullptr);
                const CELL_COORDINATE c = b->getInitCoordinate();
                // The checkpoint only moves to the right. After one in column 40, touching one in
                // column 25 still sets that one off but leaves the return point at 40.
                if (c.column > _checkpoint.column) _checkpoint = c;
            } else if (isEnemyType(tb)) {
                resolveHeroEnemyContact(hero, b);
            } else if (tb == GAME_OBJECT_TYPE_2_BANANA || tb == GAME_OBJECT_TYPE_2_SPINE_BULLET) {
                resolveHeroBulletContact(hero, b);
            }
            continue;
        }
        // Puts this kind first, so the rule below is written for one order only.
        if (tb == GAME_OBJECT_TYPE_2_ICREAM) {
            std::swap(a, b);
            std::swap(ta, tb);
        }
        // A false result ends the whole loop, so the pairs that remain are dropped for this frame.
        if (ta == GAME_OBJECT_TYPE_2_ICREAM && isEnemyType(tb) && !resolveIcreamContact(a, b)) break;
    }
}

void SimpleMap::queueRemoval(GameObject* object)
{
    if (object) _removalQueue.push_back(object);
}

void SimpleMap::flushRemovalQueue()
{
    std::vector<GameObject*> queue;
    // The queue is emptied before the work starts, so anything queued by a removal is kept for the
    // next flush and does not disturb this loop.
    queue.swap(_removalQueue);
    std::vector<GameObject*> done;
    // The latest request is handled first.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        GameObject* object = *it;
        // Queued twice by two pairs: the second request finds it gone.
        if (std::find(done.begin(), done.end(), object) != done.end()) continue;
        done.push_back(object);
        if (object->getParent() != this) continue;
        const int type = object->getObjectType();
        // Kinds in this range leave through their death animation, which may hand something back
        // to handleProduceGameObject; the others are removed at once. A chest dies without the
        // sound.
        if (type >= GAME_OBJECT_TYPE_2_BUG && type <= GAME_OBJECT_TYPE_2_WEB) {
            object->runAnimateDeath(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
            if (type != GAME_OBJECT_TYPE_2_BOX_TRAP) playSound(ENEMY_DIE_SOUND);
        } else {
            object->removeInstance();
        }
    }
}

// ---------------------------------------------------------------- what blocks and enemies hand back

void SimpleMap::handleProduceGameObject(Node* node)
{
    auto* object = dynamic_cast<GameObject*>(node);
    if (!object) return;
    const int type = object->getObjectType();
    auto recordTreasure = [this, object, type] {
        const CELL_COORDINATE c = object->getInitCoordinate();
        // Column and row are packed into one key, which stays unique while rows are below the
        // factor. With a factor of 1000, column 12 and row 5 give 12005.
        _releasedTreasures[c.column * TREASURE_KEY_COLUMN_FACTOR + c.row] = static_cast<GAME_OBJECT_TYPE_2>(type);
    };
    // The rise runs beside the sequence, not before it. The object is up after 0.5 seconds, starts
    // to fade at 0.6 and is removed at 1.1.
    auto fadeAway = [object](float rise) {
        object->runAction(MoveBy::create(LABEL_RISE_SECONDS, Vec2(0.f, rise)));
        object->runAction(Sequence::create(DelayTime::create(LABEL_HOLD_SECONDS), FadeOut::create(LABEL_FADE_SECONDS),
                                           CallFunc::create([object] { object->removeInstance(); })));
    };
    switch (type) {
    case GAME_OBJECT_TYPE_2_COIN: {
        if (!object->getParent()) addChild(object);
        // The coin is counted right away; what follows is only its show, so nothing is lost if the
        // show is cut short.
        if (_player) _player->eatBonus(object);
        recordTreasure();
        object->setSpriteFrame(BLOCK_COIN_FRAME);
        object->setScale(BLOCK_COIN_SCALE);
        // Must come before the new actions are started, because it would stop those too.
        object->stopAllActions();
        int amount = 1;
        if (auto* coin = dynamic_cast<BaseBonus*>(object)) amount = coin->getAmount();
        char text[32];
        std::snprintf(text, sizeof text, "+%d", amount);
        if (Label* label = Label::createWithBMFont(EAT_BONUS_FONT, text)) {
            const Size size = object->getContentSize();
            label->setPosition(Vec2(size.width + BLOCK_COIN_LABEL_OFFSET_PT, size.height / 2.f));
            // As a child of the coin, the label moves, grows and leaves with it.
            object->addChild(label);
        }
        object->runAction(ScaleTo::create(LABEL_GROW_SECONDS, BLOCK_COIN_GROWN_SCALE));
        fadeAway(CELL_SIZE);
        runParticle(STARS_PARTICLE, object->getPosition());
        break;
    }
    case GAME_OBJECT_TYPE_2_KEM:
    case GAME_OBJECT_TYPE_2_GEM:
    case GAME_OBJECT_TYPE_2_LIFE:
    case GAME_OBJECT_TYPE_2_BLOOD:
        // These kinds are eaten and removed in the same call, with no show over the map.
        if (_player) _player->eatBonus(object);
        recordTreasure();
        object->removeInstance();
        break;
    case GAME_OBJECT_TYPE_2_STAR:
        if (!object->getParent()) addChild(object);
        if (_player) _player->eatBonus(object);
        fadeAway(BLOCK_STAR_RISE_PT);
        break;
    case GAME_OBJECT_TYPE_2_BUG:
    case GAME_OBJECT_TYPE_2_SPINE_TURTLE:
    case GAME_OBJECT_TYPE_2_SPINE_PORCUPINE:
    case GAME_OBJECT_TYPE_2_POISON_BUTTERFLY:
    case GAME_OBJECT_TYPE_2_BOX_TRAP:
        addProducedEnemy(object);
        break;
    case GAME_OBJECT_TYPE_2_BANANA:
    case GAME_OBJECT_TYPE_2_SPINE_BULLET:
        addProjectile(object);
        break;
    case GAME_OBJECT_TYPE_2_BURN_OBJECT:
        explodeBurn(object);
        break;
    default:
        break;
    }
}

void SimpleMap::handleCollideAtTopTerrain(Node* node)
{
    auto* object = dynamic_cast<GameObject*>(node);
    if (object && object->getObjectType() == GAME_OBJECT_TYPE_2_DEPTH) {
        // Only the flags are set here. balanceAfterCollide reads _fallenIntoPit at its start and
        // ends the level there, so the pit itself does not touch the hero.
        _fallenIntoPit = true;
        _pitDeath = true;
    }
}

void SimpleMap::handleBossDie()
{
    // Satisfies the boss condition of the finish test, which otherwise keeps the hero from ending
    // a boss level; revivalPlayer sets it back.
    _bossDied = true;
    if (_finishObject) _finishObject->setVisible(true);
}

void SimpleMap::runParticle(const std::string& file, const Vec2& position)
{
    ParticleSystemQuad* particle = ParticleSystemQuad::create(file);
    if (!particle) {
        STAGE_LOG_WARN("SimpleMap::runParticle: no particle system \"%s\"", file.c_str());
        return;
    }
    particle->setPosition(position);
    // The map keeps no pointer to the effect, so it has to remove itself once it has played out.
    particle->setAutoRemoveOnFinish(true);
    addChild(particle);
}

void SimpleMap::runAnimBonusScore(GameObject* object)
{
    if (!object) return;
    const int mark = LevelScore::getMark(object->getObjectType());
    // Kinds without a mark get no label, rather than a "+0".
    if (mark == 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "+%d", mark);
    Label* label = Label::createWithTTF(text, SCORE_FONT, GameObject::SCORE_LABEL_FONT_SIZE_PT, Size::ZERO,
                                        TextHAlignment::CENTER);
    if (!label) return;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setColor(Color3B::WHITE);
    label->setPosition(object->getPosition());
    // On the map, not on the object, which may leave at once.
    addChild(label, 0);
    label->runAction(ScaleTo::create(LABEL_GROW_SECONDS, SCORE_LABEL_SCALE));
    // Here the rise is part of the sequence, so the label lasts 0.5 + 0.6 + 0.5 = 1.6 seconds, and
    // the growing above fills the first 0.5 of them.
    label->runAction(Sequence::create(MoveBy::create(LABEL_RISE_SECONDS, Vec2(0.f, GameObject::SCORE_LABEL_RISE_PT)),
                                      DelayTime::create(LABEL_HOLD_SECONDS), FadeOut::create(LABEL_FADE_SECONDS),
                                      RemoveSelf::create()));
}
