// The hero's return after a continue: the level is put back as it stood at
// the last checkpoint (or the start) and the hero rises there with its
// revival effect.
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/GameObject.h"
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
#include "objects/player/Player.h"

using namespace stage;

namespace {

const char* const REVIVAL_NODE_FRAME = "BLANK.png";
// The wait between the effect and the hero showing itself.
constexpr int REVIVAL_WAIT_TAG = 0x5E71;

// A missing frame gives a plain empty node, so the caller can position it and add the effect to it
// in both cases.
Node* makeRevivalNode()
{
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(REVIVAL_NODE_FRAME))
        return Sprite::createWithSpriteFrameName(REVIVAL_NODE_FRAME);
    return Node::create();
}

} // namespace

void SimpleMap::revivalPlayer(std::function<void()> onVisible)
{
    _bossDied = false;
    // Everything alive goes back into its cell; shots in flight are gone.
    for (std::vector<GameObject*>* list : {&_bonuses, &_enemies, &_ghostRocks, &_traps, &_movingTraps,
                                           &_waterEnvironments}) {
        // The loop walks a copy, so it stays valid even if a call on an object changes the list
        // itself.
        const std::vector<GameObject*> live = *list;
        for (GameObject* object : live) object->saveInstaneState();
        list->clear();
    }
    const std::vector<GameObject*> shots = _projectiles;
    for (GameObject* shot : shots) shot->removeInstance();
    _projectiles.clear();
    _killList.clear();
    _removalQueue.clear();
    for (Column& column : _grid) {
        for (CELL& cell : column) {
            if (GameObject* terrain = cell.terrain) terrain->saveInstaneState();
            if (GameObject* background = cell.background) background->saveInstaneState();
        }
    }

    // A new hero; the old one leaves with its body.
    if (_player) {
        // Both callbacks are emptied before the old hero is taken down, so its leaving cannot
        // report a death or a finish to the level being rebuilt.
        _player->setPlayerDieCompleteCallBack(nullptr);
        _player->setPlayerAtFinishCallBack(nullptr);
        _player->clearBody();
        _player->removeFromParentAndCleanup(true);
        _player = nullptr;
    }
    createHero();

    // Without a checkpoint the level starts over and so does its clock.
    const bool atCheckpoint = _checkpoint.column >= 1;
    // The checkpoint counts from column 1 up; a column of 0 or less means none was reached.
    Vec2 place;
    int rewindColumn = 0;
    if (atCheckpoint) {
        const Vec2 centre = getLocalPositionForCoordinate(_checkpoint);
        // The hero stands one cell to the right of the point, half a cell lower and then 2 points
        // up. For a cell of 40 and a point at (100, 100) that is (140, 82).
        place = Vec2(centre.x + CELL_SIZE, centre.y - CELL_SIZE / 2.f + 2.f);
        rewindColumn = _checkpoint.column;
    } else {
        LevelScore::getInstance()->setCompleteTime(0.f);
        place = Vec2(_playerStartPosition.x + CELL_SIZE, _playerStartPosition.y - CELL_SIZE / 2.f + 2.f);
        rewindColumn = getRelativeCoordinateForLocalPosition(_playerStartPosition).column;
    }
    if (_player) {
        _player->setPosition(place);
        _player->updateBodyPosition();
    }
    rewindFromColumn(rewindColumn);
    centerPlayerInMap();
    prepareVisibleAreaFirstTime();
    if (atCheckpoint) {
        CELL* cell = getCell(_checkpoint.row, _checkpoint.column);
        // The same call that resolveContacts makes when the hero touches a revival point, repeated
        // here because the terrain was put back above.
        if (cell && cell->terrain) cell->terrain->collideAtTop(nullptr, nullptr);
    }

    _cameraFollowing = false;
    _deltaMove = Vec2::ZERO;
    clearPitFlags();
    // idle, run and jump return at once while this text is not empty, so clearing it lets the hero
    // move again.
    _levelEnded.clear();
    _levelStopped = false;
    // Taken from the new hero, so the next frame does not compare against the height at which the
    // old one was lost.
    _previousHeroBottom = _player ? _player->getBottom() : 0.f;
    _onRevived = std::move(onVisible);

    if (_player) _player->setVisible(false);
    if (_revivalNode) _revivalNode->removeFromParentAndCleanup(true);
    _revivalNode = makeRevivalNode();
    _revivalNode->setPosition(Vec2(place.x + CELL_SIZE, place.y));
    addChild(_revivalNode);
    SkeletonAnimation* effect = SkeletonAnimation::createWithFile(REVIVAL_JSON, REVIVAL_ATLAS, REVIVAL_SCALE);
    stopActionByTag(REVIVAL_WAIT_TAG);
    // Shared by the three ways on from here: effect finished, animation absent, effect absent.
    // Stopping the tagged action first keeps a single wait running if it is called twice.
    auto showHero = [this] {
        stopActionByTag(REVIVAL_WAIT_TAG);
        Action* wait =
            Sequence::create(DelayTime::create(REVIVAL_WAIT_SECONDS), CallFunc::create([this] { visiblePlayer(); }));
        wait->setTag(REVIVAL_WAIT_TAG);
        runAction(wait);
    };
    if (effect) {
        _revivalNode->addChild(effect);
        if (effect->setAnimation(0, REVIVAL_ANIMATION, false)) {
            effect->setCompleteListener([showHero](TrackEntry*, int) { showHero(); });
        } else {
            STAGE_LOG_WARN("SimpleMap: the revival effect has no \"%s\"", REVIVAL_ANIMATION);
            showHero();
        }
    } else {
        STAGE_LOG_WARN("SimpleMap: no revival effect \"%s\"; the hero comes back without it", REVIVAL_JSON);
        showHero();
    }
    STAGE_LOG_INFO("SimpleMap: the hero revives at column %d%s", rewindColumn,
                   atCheckpoint ? " (the checkpoint)" : " (the start; the clock restarts)");
}

void SimpleMap::visiblePlayer()
{
    // A direct call also cancels a wait still running, so the hero is not shown a second time by
    // it.
    stopActionByTag(REVIVAL_WAIT_TAG);
    if (_player) _player->setVisible(true);
    if (_revivalNode) {
        _revivalNode->removeFromParentAndCleanup(true);
        _revivalNode = nullptr;
    }
    // The callback is moved out and the member emptied before the call, so a callback that starts
    // another revival can store a new one without losing it.
    std::function<void()> onVisible = std::move(_onRevived);
    _onRevived = nullptr;
    if (onVisible) onVisible();
}
