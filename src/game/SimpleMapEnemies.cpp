// The level's enemies and projectiles: which enemies attack this frame, what
// each touching pair with an enemy or a projectile does to the hero and to
// the enemy, the hero's ice-cream shot, and what enemies hand to the map (a
// projectile, a blast).
#include <algorithm>
#include <cmath>

#include "data/ConfigInfo.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "game/GameObject.h"
#include "game/LevelScore.h"
#include "game/SimpleMap.h"
#include "objects/enemies/BaseBullet.h"
#include "objects/enemies/BaseEnemy.h"
#include "objects/enemies/BurnObject.h"
#include "objects/enemies/LongXayDa.h"
#include "objects/enemies/Web.h"
#include "objects/player/Player.h"

using namespace stage;

namespace {

const char* const SHOOT_SOUND = "sync_assets/sound/Shoot.ogg";
const char* const ICREAM_HIT_PARTICLE = "particle/dan.plist";
// The shot leaves the hand this far above the hero's feet, less half its
// height (points).
constexpr float SHOT_HAND_HEIGHT_PT = 32.f;
// The shot is drawn turned a quarter toward where it flies (degrees).
constexpr float SHOT_ROTATION_DEG = 90.f;
// A monkey within this many rows above the hero throws level.
constexpr int MONKEY_LEVEL_THROW_ROWS = 1;

void playSound(const char* file)
{
    ConfigInfo* config = ConfigInfo::getInstance();
    if (config && config->getTurnOnSound()) AudioEngine::getInstance()->playEffect(file);
}

BaseEnemy* enemyOf(GameObject* object)
{
    return dynamic_cast<BaseEnemy*>(object);
}

// Objects built without the enemy base (tools, tests) answer as a plain
// enemy: one heart of damage, no hurt window, never busy.
int damageOf(GameObject* object)
{
    BaseEnemy* enemy = enemyOf(object);
    return enemy ? enemy->getDamage() : 1;
}

int contactDamageOf(GameObject* object)
{
    BaseEnemy* enemy = enemyOf(object);
    return enemy ? enemy->enemyDamage() : 1;
}

float notHurtOf(GameObject* object)
{
    BaseEnemy* enemy = enemyOf(object);
    return enemy ? enemy->getNotHurt() : 0.f;
}

bool isRollingBug(GameObject* object)
{
    if (object->getObjectType() != GAME_OBJECT_TYPE_2_BUG) return false;
    BaseEnemy* enemy = enemyOf(object);
    return enemy && enemy->getIsBusy();
}

bool isSpineTrap(int type)
{
    return type == GAME_OBJECT_TYPE_2_SPINE_TRAP || type == GAME_OBJECT_TYPE_2_SPINE_TRAP1;
}

// Enemies that walk along the ground and turn when they meet another.
bool isWalker(int type)
{
    return (type >= GAME_OBJECT_TYPE_2_BUG && type <= GAME_OBJECT_TYPE_2_SPINE_PORCUPINE) || isBossType(type);
}

bool movesToward(GameObject* mover, GameObject* other)
{
    const float dx = other->getPositionX() - mover->getPositionX();
    return mover->getCurrentDirection() == MOVE_DIRECTION_RIGHT ? dx > 0.f : dx < 0.f;
}

// A climber heading up at something above it, or down at something below.
bool climbsToward(GameObject* climber, GameObject* other)
{
    const float dy = other->getPositionY() - climber->getPositionY();
    return climber->getJumpDirection() == JUMP_DIRECTION_UP ? dy > 0.f : dy < 0.f;
}

void turn(GameObject* object)
{
    object->revertDirection();
    object->updateBodyPosition();
}

} // namespace

// ---------------------------------------------------------------- the hero's shot

void SimpleMap::shoot(MOVE_DIRECTION)
{
    if (!_player || !_levelEnded.empty()) return;
    if (_player->getIsBindingWed() || _player->getIsShock()) return;
    LevelScore* score = LevelScore::getInstance();
    if (score->getNumberKem() <= 0) return;
    GameObject* shot = BaseBullet::create(_player);
    if (!shot) return;
    playSound(SHOOT_SOUND);
    score->changeNumberKem(-1);
    const MOVE_DIRECTION facing = _player->getFacing();
    shot->setCurrentDirection(facing);
    shot->setRotation(facing == MOVE_DIRECTION_LEFT ? -SHOT_ROTATION_DEG : SHOT_ROTATION_DEG);
    shot->setPosition(Vec2(_player->getPositionX(),
                           _player->getPositionY() + SHOT_HAND_HEIGHT_PT - shot->getContentSize().height / 2.f));
    shot->createBody(_world.get());
    shot->setCleanInstanceCallback(this, callfuncN_selector(SimpleMap::removeInstance));
    shot->setSaveInstanceCallback(this, callfuncN_selector(SimpleMap::saveInstance));
    addChild(shot);
    _projectiles.push_back(shot);
}

// ---------------------------------------------------------------- attacks

void SimpleMap::detectEnemyCanAttack()
{
    if (!_player) return;
    const CELL_COORDINATE heroCell = getRelativeCoordinateForLocalPosition(_player->getPosition());
    const Vec2 origin = getPosition();
    auto decide = [&](GameObject* object) {
        const int type = object->getObjectType();
        if (type == GAME_OBJECT_TYPE_2_SPINE_TURTLE || type == GAME_OBJECT_TYPE_2_BOX_TRAP) return;
        BaseEnemy* enemy = enemyOf(object);
        if (!enemy || enemy->getIsDeath() || enemy->getParent() != this) return;
        // Only an enemy whose whole cell, by its own size, is on screen.
        const CELL_COORDINATE cell = getRelativeCoordinateForLocalPosition(enemy->getPosition());
        const Vec2 screen = getLocalPositionForCoordinate(cell) + origin;
        const Size size = enemy->getBoundingBox().size;
        if (screen.x < size.width || screen.x > _visibleSize.width - size.width) return;
        if (screen.y < size.height || screen.y > _visibleSize.height - size.height) return;

        const int d = cell.column - heroCell.column;
        const MOVE_DIRECTION toward = d > 0 ? MOVE_DIRECTION_LEFT : MOVE_DIRECTION_RIGHT;
        bool looking = enemy->getCurrentDirection() == toward;
        switch (type) {
        case GAME_OBJECT_TYPE_2_RED_FACE_MONKEY:
            enemy->setAniamte(toward);
            enemy->setIsHorizalBullet(cell.row - heroCell.row <= MONKEY_LEVEL_THROW_ROWS);
            looking = enemy->getCurrentDirection() == toward;
            break;
        case GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER:
            looking = true;
            break;
        case GAME_OBJECT_TYPE_2_TEETH_FISH:
            // A fish turns back to chase a hero that got away from it.
            if (std::abs(d) > enemy->getAttackRange() && enemy->getCanAttack()) {
                if (!looking) enemy->revertDirection();
                enemy->Attack(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
            }
            return;
        default:
            break;
        }
        if (enemy->getCanAttack() && std::abs(d) <= enemy->getAttackRange() && looking)
            enemy->Attack(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
    };
    // A copy: an attack may hand the map a projectile, or an enemy may leave.
    for (GameObject* object : std::vector<GameObject*>(_enemies)) decide(object);
    for (GameObject* object : std::vector<GameObject*>(_traps)) decide(object);
}

// ---------------------------------------------------------------- the hero's losses and kills

void SimpleMap::loseBlood(int hearts)
{
    LevelScore* score = LevelScore::getInstance();
    score->changeNumberBlood(-hearts);
    if (score->getHeathPoint() > 0 && _player) _player->setImmotal();
}

bool SimpleMap::killEnemy(GameObject* enemy)
{
    // Two pairs of one pass may both kill it (an ice cream and a stomp): it
    // dies and counts once.
    if (std::find(_removalQueue.begin(), _removalQueue.end(), enemy) != _removalQueue.end()) return false;
    queueRemoval(enemy);
    LevelScore::getInstance()->insertAnObject(enemy->getObjectType(), 1);
    runAnimBonusScore(enemy);
    return true;
}

void SimpleMap::hitBoss(GameObject* object, float points, bool queue)
{
    auto* boss = dynamic_cast<LongXayDa*>(object);
    if (!boss || !boss->getIsVulnerable()) return;
    boss->hit(points);
    if (!boss->getIsDeath()) return;
    if (queue) {
        queueRemoval(boss);
    } else {
        _killList.push_back(boss);
    }
    LevelScore::getInstance()->insertAnObject(boss->getObjectType(), 1);
    runAction(Sequence::create(DelayTime::create(BOSS_DIE_DELAY_SECONDS), CallFunc::create([this] { handleBossDie(); })));
}

bool SimpleMap::isStomp(Player* hero, GameObject* enemy) const
{
    const float drop = _previousHeroBottom - hero->getBottom();
    return drop > 0.f && _previousHeroBottom >= enemy->getBottom() &&
           notHurtOf(enemy) <= BaseEnemy::STOMP_PROOF_NOT_HURT_SECONDS;
}

void SimpleMap::catchInWeb(Player* hero, GameObject* object)
{
    auto* web = dynamic_cast<Web*>(object);
    if (!web) return;
    web->setAnimateBinding();
    hero->setTimeWebBinding(static_cast<float>(web->getFreeze()));
    hero->setTimeWebHur(web->getGap());
    hero->setBindingWed(web, callfunc_selector(Web::setNormalAnimate));
    hero->setAnchorPoint(Vec2(0.5f, 0.5f));
    hero->setPosition(web->getPosition());
    if (_webBound) _webBound();
}

// ---------------------------------------------------------------- contact rules

bool SimpleMap::resolveEnemyPair(GameObject* a, GameObject* b)
{
    const int ta = a->getObjectType();
    const int tb = b->getObjectType();
    // Butterflies fly through everything.
    if (ta == GAME_OBJECT_TYPE_2_POISON_BUTTERFLY || tb == GAME_OBJECT_TYPE_2_POISON_BUTTERFLY) return true;

    if (ta == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY || tb == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY) {
        GameObject* climber = nullptr;
        if (ta == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY && climbsToward(a, b)) {
            climber = a;
        } else if (tb == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY && climbsToward(b, a)) {
            climber = b;
        }
        if (!climber) return true;
        GameObject* other = climber == a ? b : a;
        turn(climber);
        if (other->getObjectType() == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY) turn(other);
        return true;
    }

    // The walker goes first.
    if (!isWalker(ta) && isWalker(tb)) {
        std::swap(a, b);
    }
    const int walker = a->getObjectType();
    const int other = b->getObjectType();
    if (!isWalker(walker)) return true;
    if (isSpineTrap(other)) {
        // Walked onto the spikes: it dies there; at their side it turns.
        if (a->getPositionX() > b->getLeft() && a->getPositionX() < b->getRight()) {
            queueRemoval(a);
        } else if (movesToward(a, b)) {
            turn(a);
        }
    } else if (other == GAME_OBJECT_TYPE_2_BOX_TRAP || other == GAME_OBJECT_TYPE_2_WEB) {
        if (movesToward(a, b)) turn(a);
    } else if (isWalker(other)) {
        const bool aToward = movesToward(a, b);
        const bool bToward = movesToward(b, a);
        // Head-on both turn; one catching up with the other turns alone.
        if (aToward) turn(a);
        if (bToward) turn(b);
    }
    return true;
}

bool SimpleMap::resolveIcreamContact(GameObject* icream, GameObject* enemy)
{
    const int type = enemy->getObjectType();
    queueRemoval(icream);
    runParticle(ICREAM_HIT_PARTICLE, icream->getPosition());
    if (isSpineTrap(type) || isRollingBug(enemy)) return true;
    if (isBossType(type)) {
        hitBoss(enemy, 1.f, true);
    } else {
        killEnemy(enemy);
    }
    // One ice cream, one enemy a frame: the rest of the pairs wait.
    return false;
}

bool SimpleMap::resolveHeroBulletContact(Player* hero, GameObject* bullet)
{
    if (hero->getIsImmotal() || hero->getIsInvulnerable()) return true;
    queueRemoval(bullet);
    loseBlood(1);
    return true;
}

bool SimpleMap::resolveHeroEnemyContact(Player* hero, GameObject* object)
{
    const int type = object->getObjectType();
    BaseEnemy* enemy = enemyOf(object);
    const bool immortal = hero->getIsImmotal();

    // Star power: whatever it touches dies, spikes aside.
    if (hero->getIsInvulnerable()) {
        if (isRegularEnemyType(type) || type == GAME_OBJECT_TYPE_2_WEB) {
            killEnemy(object);
        } else if (type == GAME_OBJECT_TYPE_2_BOX_TRAP) {
            if (isStomp(hero, object) && killEnemy(object)) hero->jumpWhenkillEnemy();
        } else if (isBossType(type)) {
            hitBoss(object, 1.f, true);
            if (enemy) enemy->setNotHurt(BOSS_STOMP_NOT_HURT_SECONDS);
            hero->jumpWhenkillEnemy();
        }
        return true;
    }

    if (type == GAME_OBJECT_TYPE_2_POISON_BUTTERFLY) {
        if (!immortal && !hero->getIsShock() && enemy) hero->setShock(enemy->getFreeze());
        return true;
    }
    if (type == GAME_OBJECT_TYPE_2_WEB) {
        if (!immortal && !hero->getIsBindingWed()) catchInWeb(hero, object);
        return true;
    }
    if (isSpineTrap(type) || type == GAME_OBJECT_TYPE_2_CANIVOROUS_FLOWER || type == GAME_OBJECT_TYPE_2_TEETH_FISH ||
        isRollingBug(object)) {
        if (!immortal) {
            if (enemy) enemy->runAnimateAttack();
            loseBlood(damageOf(object));
        }
        return true;
    }

    if (isStomp(hero, object)) {
        if (type == GAME_OBJECT_TYPE_2_RED_FACE_MONKEY) {
            // A monkey falls off its column; the hero goes on falling.
            killEnemy(object);
        } else if (isBossType(type)) {
            hitBoss(object, 1.f, true);
            if (enemy) enemy->setNotHurt(BOSS_STOMP_NOT_HURT_SECONDS);
            hero->jumpWhenkillEnemy();
        } else if (killEnemy(object)) {
            hero->jumpWhenkillEnemy();
        }
        return true;
    }
    if (!immortal && type != GAME_OBJECT_TYPE_2_BOX_TRAP && notHurtOf(object) <= 0.f)
        loseBlood(contactDamageOf(object));
    return true;
}

// ---------------------------------------------------------------- what enemies hand to the map

void SimpleMap::addProducedEnemy(GameObject* object)
{
    if (object->getObjectType() == GAME_OBJECT_TYPE_2_BOX_TRAP) object->setVisible(true);
    if (!object->getParent()) addChild(object);
    object->setCleanInstanceCallback(this, callfuncN_selector(SimpleMap::removeInstance));
    object->setSaveInstanceCallback(this, callfuncN_selector(SimpleMap::saveInstance));
    if (BaseEnemy* enemy = enemyOf(object)) {
        // Fresh out of its block: no attack and no hurt for a moment.
        enemy->setCanAttack(false);
        enemy->setInterAttack(RELEASED_ENEMY_GRACE_SECONDS);
        enemy->setNotHurt(RELEASED_ENEMY_GRACE_SECONDS);
    }
    if (!object->getTag()) object->createBody(_world.get());
    if (std::find(_enemies.begin(), _enemies.end(), object) == _enemies.end()) _enemies.push_back(object);
}

void SimpleMap::addProjectile(GameObject* projectile)
{
    if (!projectile->getTag()) projectile->createBody(_world.get());
    projectile->setCleanInstanceCallback(this, callfuncN_selector(SimpleMap::removeInstance));
    if (!projectile->getParent()) addChild(projectile);
    if (std::find(_projectiles.begin(), _projectiles.end(), projectile) == _projectiles.end())
        _projectiles.push_back(projectile);
}

void SimpleMap::explodeBurn(GameObject* object)
{
    auto* burn = dynamic_cast<BurnObject*>(object);
    const Vec2 centre = object->getPosition();
    const float reachSquared = BurnObject::RADIUS_PT * BurnObject::RADIUS_PT;
    auto within = [&](GameObject* other) {
        const Vec2 d = other->getPosition() - centre;
        return d.x * d.x + d.y * d.y < reachSquared;
    };
    // The blast burns the hero through any immortality.
    if (_player && within(_player)) loseBlood(burn ? burn->getDamage() : 1);

    _killList.clear();
    for (const std::vector<GameObject*>* list : {&_enemies, &_traps, &_movingTraps}) {
        for (GameObject* other : *list) {
            if (other == object || other->getIsDeath() || !within(other)) continue;
            const int type = other->getObjectType();
            if (type <= GAME_OBJECT_TYPE_2_TEETH_FISH || type >= GAME_OBJECT_TYPE_2_BOX_TRAP) {
                _killList.push_back(other);
            } else if (isBossType(type)) {
                hitBoss(other, BurnObject::BOSS_HIT_POINTS, false);
            }
        }
    }
    // Deaths may take enemies off the map's lists: the kill list goes first.
    std::vector<GameObject*> killed;
    killed.swap(_killList);
    for (GameObject* enemy : killed) enemy->runAnimateDeath(this, callfuncN_selector(SimpleMap::handleProduceGameObject));
    object->cleanMe();
}
