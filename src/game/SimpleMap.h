#pragma once
// The layer that holds one level. It reads the level's tile map into a grid
// of cells, each holding the records of the objects still to be built there,
// builds the hero, and streams objects in and out as the camera moves: only
// the cells around the screen have live objects; everything else waits as
// records in its cell.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Layer.h"
#include "game/GameObjectTypes.h"

class b2World;
class b2ContactListener;
class b2ContactFilter;
class GameObject;
class LevelScore;
class LongXayDa;
class Player;
class Water;

namespace stage {
class Node;
class TMXTiledMap;
struct TraceFields;
}

// One water area of the object group "Water", in map-local points.
struct WATER_AREA {
    stage::Rect rectangle;
    Water* node = nullptr;
    bool isActive = false;
};

class SimpleMap : public stage::Layer {
public:
    // The window of live cells reaches one cell past the screen on the left
    // and bottom; enemies live on further out before they are saved.
    static constexpr float WINDOW_MARGIN_PT = 32.f;
    static constexpr int ENEMY_WINDOW_EXTRA_COLUMNS = 7;
    static constexpr int ENEMY_WINDOW_EXTRA_ROWS = 3;
    // Background blocks are read only on frames wider than this.
    static constexpr float BACKGROUND_MIN_FRAME_WIDTH_PX = 1000.f;
    // Depths preset for the water scenery and background layers.
    static constexpr int WATER_FAR_DEPTH = -45;
    static constexpr int WATER_MIDDLE_DEPTH = -36;
    static constexpr int WATER_NEAR_DEPTH = -34;
    static constexpr int BACKGROUND_DEPTH = -46;
    // Water object coordinates are authored at 4 pixels a point.
    static constexpr float WATER_PIXELS_PER_POINT = 4.f;
    // Rewound blocks look up released treasures by column * 1000 + row.
    static constexpr int TREASURE_KEY_COLUMN_FACTOR = 1000;

    // The level of the level score's current level; null when its tile map
    // cannot be read.
    static SimpleMap* create();
    // Any tile map file as the level (its world and limits still come from
    // the level score); null when the file cannot be read.
    static SimpleMap* createWithTileMap(const std::string& tileMapPath);
    // Whether the loader accepts a tile map file; `reason` names the file and
    // the fault when it does not. Writes nothing to the log.
    static bool checkTileMapFile(const std::string& path, std::string& reason);

    ~SimpleMap() override;
    bool init() override;

    // "sync_assets/Level%d.tmx" for the current level, or the file given.
    std::string getTileMapName() const;
    // Reads the grid, random groups and water areas; false when the tile
    // map cannot be read.
    bool loadTileMap();
    // The hero, the metrics and the first window; once, after the scene has
    // added the map.
    void loadMap();

    // Cell centres and cells of points.
    stage::Vec2 getLocalPositionForCoordinate(const CELL_COORDINATE& coordinate) const;
    stage::Vec2 getLocalPositionForCoordinate(int row, int column) const;
    stage::Vec2 getWorldPositionForCoordinate(const CELL_COORDINATE& coordinate) const;
    stage::Vec2 getWorldPositionForCoordinate(int row, int column) const;
    CELL_COORDINATE getRelativeCoordinateForLocalPosition(const stage::Vec2& position) const;
    CELL_COORDINATE getRelativeCoordinateForWorldPosition(const stage::Vec2& position) const;
    bool isInsideGrid(const CELL_COORDINATE& coordinate) const;
    // The nearest cell of the grid.
    CELL_COORDINATE clampToGrid(const CELL_COORDINATE& coordinate) const;
    // Null outside the grid.
    CELL* getCell(int row, int column);
    const CELL* getCell(int row, int column) const;

    // Streaming.
    void computeVisibleIndex(int& minColumn, int& maxColumn, int& maxRow, int& minRow) const;
    void prepareVisibleAreaFirstTime();
    void updateVisibleTerrainArea();
    void removeGameObjectFromVisibleAreav2();
    void prepareGameObjectOnMap(CELL* cell);
    // The two callbacks every object the map builds receives.
    void saveInstance(stage::Node* node);
    void removeInstance(stage::Node* node);
    // Puts back every cell from `column` rightward as it was first
    // populated (the revival at a checkpoint).
    void rewindFromColumn(int column);
    // Frees the level: cells, records, bodies, the physics world, the score.
    void cleanMap();

    // Moves the map so the hero stands at the camera anchor, within the map.
    void centerPlayerInMap();

    const stage::Vec2& getPlayerStartPosition() const { return _playerStartPosition; }
    const stage::Vec2& getLevelCompletePosition() const { return _levelCompletePosition; }
    const stage::Rect& getFinishRect() const { return _finishRect; }
    Player* getPlayer() const { return _player; }
    b2World* getWorld() const { return _world.get(); }
    int getColumns() const { return _columns; }
    int getRows() const { return _rows; }
    int getLastRow() const { return _lastRow; }
    float getMapWidth() const { return _mapWidth; }
    float getMapHeight() const { return _mapHeight; }
    // Minimum column, maximum column, maximum row, minimum row.
    void getVisibleWindow(int& minColumn, int& maxColumn, int& maxRow, int& minRow) const;
    const std::vector<WATER_AREA>& getWaterAreas() const { return _waterAreas; }
    const std::vector<TUTORIAL_POINT>& getTutorialPoints() const { return _tutorialPoints; }
    const std::vector<CELL>& getSnapshots() const { return _snapshots; }
    GameObject* getFinishObject() const { return _finishObject; }
    bool getBossDied() const { return _bossDied; }
    void setBossDied(bool died) { _bossDied = died; }
    const CELL_COORDINATE& getCheckpoint() const { return _checkpoint; }
    void setCheckpoint(const CELL_COORDINATE& cell) { _checkpoint = cell; }
    std::map<int, GAME_OBJECT_TYPE_2>& getReleasedTreasures() { return _releasedTreasures; }
    std::vector<CELL*>& getLockCells() { return _lockCells; }

    const std::vector<GameObject*>& getProjectiles() const { return _projectiles; }
    const std::vector<GameObject*>& getBonuses() const { return _bonuses; }
    const std::vector<GameObject*>& getEnemies() const { return _enemies; }
    const std::vector<GameObject*>& getGhostRocks() const { return _ghostRocks; }
    const std::vector<GameObject*>& getMovingTraps() const { return _movingTraps; }
    const std::vector<GameObject*>& getTraps() const { return _traps; }
    const std::vector<GameObject*>& getWaterEnvironments() const { return _waterEnvironments; }

    // Counts by kind: the live objects on the map, and the records still
    // waiting in cells.
    std::map<int, int> countLiveObjects() const;
    std::map<int, int> countPendingRecords() const;
    // State file sections: "level", "hero" (null without a hero) and "score".
    std::string getLevelStateJson() const;
    std::string getHeroStateJson() const;
    static std::string getScoreStateJson();
    // The run trace's fields of this frame: the hero's position and status
    // and the map layer's position; false without a hero.
    bool getTraceFields(stage::TraceFields& fields) const;

    // ---- the world step (SimpleMapWorld.cpp)
    // One frame of play, as the scene's controls ask for it: the hero's move
    // against the cells, the camera, every other object, the streaming
    // window, the per-object updates and the physics contacts.
    void idle(MOVE_DIRECTION direction);
    void walk(MOVE_DIRECTION direction);
    void run(MOVE_DIRECTION direction);
    // The jump button pressed (up) or released (down).
    void jump(JUMP_DIRECTION jump, MOVE_DIRECTION direction);
    // The fire button: an ice cream thrown the way the hero faces.
    void shoot(MOVE_DIRECTION direction);
    // The hero's box moved from `old` to `next` against the cells; `next` is
    // corrected and the collision mask returned (COLLIDE_... bits).
    int internalDetectCollision(const stage::Vec2& old, stage::Vec2& next, bool& standsOnCentre);
    // The same for any other moving object.
    int internalDetectCollision(GameObject* object, const stage::Vec2& old, stage::Vec2& next);
    // Tells the hero what it hit, moves it and the camera, then steps the
    // rest of the world.
    void balanceAfterCollide(int mask, stage::Vec2& velocity, stage::Vec2& next, bool standsOnCentre);
    float centerPlayerX();
    float centerPlayerY();
    void internalCollideInMap();
    void internalGameObjectCollideInMap(const std::vector<GameObject*>& list);
    void internalBulletCollideInMap(const std::vector<GameObject*>& list);
    void updatePositionUnCollideObject(const std::vector<GameObject*>& list);
    void detectEnemyCanAttack();
    void collectBonus();
    bool isPlayerInWater(GameObject* object);
    void updateGameObjectFrame();
    void updateBox2DWorld(float seconds);
    // The touching pairs read by their kinds; what leaves play is queued.
    void resolveContacts();
    // Removal after the contact pass; an object queued twice leaves once.
    void queueRemoval(GameObject* object);
    void flushRemovalQueue();
    // What blocks and enemies hand back to the map.
    void handleProduceGameObject(stage::Node* node);
    void handleCollideAtTopTerrain(stage::Node* node);
    void handleBossDie();
    void runParticle(const std::string& file, const stage::Vec2& position);
    // "+N" over the object's place on the map, N its kind's mark.
    void runAnimBonusScore(GameObject* object);
    const stage::Vec2& getDeltaMove() const { return _deltaMove; }
    bool getCameraFollowing() const { return _cameraFollowing; }
    float getCameraGroundY() const { return _cameraGroundY; }
    float getMinMapX() const { return _minMapX; }
    float getMinMapY() const { return _minMapY; }
    bool getFallenIntoPit() const { return _fallenIntoPit; }
    // The scene's hooks: reset its state, show a dialog (it stops stepping
    // the map), sync its state after a landing.
    void setResetStateCallback(std::function<void()> callback) { _resetState = std::move(callback); }
    void setShowDialogCallback(std::function<void()> callback) { _showDialog = std::move(callback); }
    void setSyncStateCallback(std::function<void()> callback) { _syncState = std::move(callback); }
    // Where the score board's icons stand (world points): the hero's, the
    // coin's, the gem's, the ice cream's and the score's.
    void setIconPosition(const stage::Vec2& pib, const stage::Vec2& coin, const stage::Vec2& gem,
                         const stage::Vec2& kem, const stage::Vec2& cup)
    {
        _iconPositions[0] = pib;
        _iconPositions[1] = coin;
        _iconPositions[2] = gem;
        _iconPositions[3] = kem;
        _iconPositions[4] = cup;
    }
    const stage::Vec2& getIconPosition(int index) const { return _iconPositions[index < 0 || index > 4 ? 0 : index]; }
    // The scene shows the tutorial card of this index (the map stops first).
    void setDisplayTutorialCallback(std::function<void(int)> callback) { _displayTutorial = std::move(callback); }
    // "" while the level runs, then "died" or "finished"; a level that has
    // ended is not stepped any more.
    const std::string& getLevelEnded() const { return _levelEnded; }
    // The hero's finish dance; its at-finish callable tells when it is over.
    void runAnimAtFinish();
    // Set by whoever plays the level once the hero's end sequence is over.
    void setLevelStopped(bool stopped) { _levelStopped = stopped; }
    bool isLevelStopped() const { return _levelStopped; }
    static constexpr int COLLIDE_LEFT = 1;
    static constexpr int COLLIDE_RIGHT = 2;
    static constexpr int COLLIDE_TOP = 4;
    static constexpr int COLLIDE_BOTTOM = 8;
    static constexpr float WORLD_STEP_SECONDS = 0.0167f;
    static constexpr int PHYSICS_ITERATIONS = 10;
    // ---- end of the world step

    // ---- death and revival (SimpleMapRevival.cpp)
    // Who handles the hero's death once the level has stopped for it (the
    // level flow); without one the hero just plays its death.
    void setPlayerDieCallback(std::function<void()> callback) { _playerDie = std::move(callback); }
    // The hero fell into a pit (rather than losing its hearts).
    bool getPitDeath() const { return _pitDeath; }
    void clearPitFlags()
    {
        _pitDeath = false;
        _fallenIntoPit = false;
    }
    // Web taps counted while the hero is caught; the flow clears them.
    int getWebTaps() const { return _webTaps; }
    void setWebTaps(int taps) { _webTaps = taps; }
    // Brings the hero back after a continue: every live object saved into
    // its cell, a new hero at the last checkpoint (or the start, where the
    // clock restarts), the cells from there rewound, the hero hidden while
    // the revival effect plays; then `onVisible` (the hero is shown, play
    // may go on). The level is no longer ended.
    void revivalPlayer(std::function<void()> onVisible);
    void visiblePlayer();
    stage::Node* getRevivalNode() const { return _revivalNode; }
    static constexpr const char* REVIVAL_JSON = "spine/other/hoisinh.json";
    static constexpr const char* REVIVAL_ATLAS = "spine/other/hoisinh.atlas";
    static constexpr const char* REVIVAL_ANIMATION = "quangsang";
    static constexpr float REVIVAL_SCALE = 0.25f;
    static constexpr float REVIVAL_WAIT_SECONDS = 0.5f;
    // ---- end of death and revival

    // ---- enemies and projectiles (SimpleMapEnemies.cpp)
    // The scene's hook for a hero caught in a web.
    void setWebBoundCallback(std::function<void()> callback) { _webBound = std::move(callback); }
    // The hero loses `hearts`; while some remain it gets its spell of
    // immortality.
    void loseBlood(int hearts);
    // A kill the hero earns: the enemy is queued for its death, counted in
    // the level score and its "+N" rises on the map. False (nothing done)
    // when it is already queued in this contact pass.
    bool killEnemy(GameObject* enemy);
    // A burn blast: hurts the hero and kills the enemies near it, then goes.
    void explodeBurn(GameObject* burn);
    // The hurt window given to the enemies a block releases, and the stomp
    // bounce a boss gives (seconds).
    static constexpr float RELEASED_ENEMY_GRACE_SECONDS = 2.f;
    static constexpr float BOSS_STOMP_NOT_HURT_SECONDS = 0.3f;
    // A boss's death is handled this long after its last hit (seconds).
    static constexpr float BOSS_DIE_DELAY_SECONDS = 1.f;
    // ---- end of enemies and projectiles

    // ---- bosses and traps (SimpleMapBosses.cpp)
    // A jump tap of a hero caught in a web; once the taps reach the web's
    // count the hero breaks free.
    void countToUnBindingWed();
    // A later boss that walks into the open face of a jump marker jumps when
    // it is not charging and the hero stands above it.
    void bossMeetsJumpMarker(GameObject* object);
    // The boss on the map (alive, or dead and not yet let go), or null.
    LongXayDa* findBoss() const;
    // {"type", "hp", "state"} of that boss, or null.
    std::string getBossStateJson() const;
    // ---- end of bosses and traps

protected:
    SimpleMap();

private:
    // A column of cells, row 0 at the bottom.
    using Column = std::vector<CELL>;

    void readCell(stage::TMXTiledMap* map, CELL& cell, int x, int y);
    // Runs one layer's parser on the tile at (x, y) into a record; false when
    // the tile means nothing.
    bool readRecord(stage::TMXTiledMap* map, const char* layer, int x, int y, int presetIntValue,
                    void (*parser)(const stage::ValueMap&, TILE_MAP_DATA&), TILE_MAP_DATA& record);
    void readTerrainLayer(stage::TMXTiledMap* map, const char* layer, CELL& cell, int x, int y, bool solid,
                          int presetIntValue, bool forceRockWater);
    void drawRandomGroups();
    void readWaterAreas(stage::TMXTiledMap* map);
    void updateWaterAreas(const stage::Vec2& windowOrigin);
    void saveCell(CELL& cell);
    // Files a built object in its lists and slots; gives it the callbacks.
    void fileObject(GameObject* object, CELL& cell);
    // Drops every pointer the map keeps to the object.
    void forgetObject(GameObject* object);
    void saveObjectsOutside(std::vector<GameObject*>& list, int minColumn, int maxColumn, int maxRow, int minRow);
    void createHero();
    void clearAllBodies();

    std::string _tileMapFile;
    std::vector<Column> _grid;
    std::vector<GameObject*> _projectiles;
    std::vector<GameObject*> _bonuses;
    std::vector<GameObject*> _enemies;
    std::vector<GameObject*> _ghostRocks;
    std::vector<GameObject*> _movingTraps;
    std::vector<GameObject*> _traps;
    std::vector<GameObject*> _waterEnvironments;
    std::vector<GameObject*> _killList;
    stage::Vec2 _playerStartPosition;
    stage::Vec2 _levelCompletePosition;
    bool _hasStartPosition = false;
    bool _hasCompletePosition = false;
    Player* _player = nullptr;
    bool _bossDied = false;
    GameObject* _finishObject = nullptr;
    float _anchorX = 0.f;
    float _anchorY = 0.f;
    float _topThreshold = 0.f;
    float _bottomThreshold = 0.f;
    float _mapWidth = 0.f;
    float _mapHeight = 0.f;
    int _columns = 0;
    int _rows = 0;
    int _lastRow = -1;
    float _heroHalfWidth = 0.f;
    float _topLimit = 0.f;
    float _minMapX = 0.f;
    float _minMapY = 0.f;
    float _cameraGroundY = 0.f;
    float _rightMargin = 0.f;
    float _topMargin = 0.f;
    int _minColumn = 0;
    int _maxColumn = 0;
    int _maxRow = 0;
    int _minRow = 0;
    stage::Size _windowSize;
    stage::Vec2 _windowOrigin;
    bool _cameraFollowing = false;
    stage::Vec2 _deltaMove;
    LevelScore* _levelScore = nullptr;
    bool _fallenIntoPit = false;
    bool _pitDeath = false;
    int _webTaps = 0;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<b2ContactListener> _contactListener;
    std::unique_ptr<b2ContactFilter> _contactFilter;
    stage::Rect _finishRect;
    std::vector<TUTORIAL_POINT> _tutorialPoints;
    std::vector<CELL> _snapshots;
    std::vector<CELL*> _enemyCells;
    std::vector<CELL*> _lockCells;
    std::map<int, GAME_OBJECT_TYPE_2> _releasedTreasures;
    stage::Node* _revivalNode = nullptr;
    CELL_COORDINATE _checkpoint{0, 0};
    int _shownTutorial = 0;
    std::map<int, std::vector<TILE_MAP_DATA>> _randomGroups;
    std::vector<WATER_AREA> _waterAreas;
    stage::Size _visibleSize;
    bool _mapLoaded = false;
    // ---- world step state
    void heroStep(const stage::Vec2& velocity);
    void endLevel(const char* how);
    // A kind without rules yet is named in the log once.
    void logUnruledOnce(const char* what, int type);
    float _previousHeroBottom = 0.f;
    std::vector<GameObject*> _removalQueue;
    std::function<void()> _resetState;
    std::function<void()> _showDialog;
    std::function<void()> _syncState;
    std::function<void(int)> _displayTutorial;
    stage::Vec2 _iconPositions[5];
    std::string _levelEnded;
    bool _levelStopped = false;
    std::vector<std::string> _unruledLogged;
    // ---- enemies and projectiles state and rules
    // Each answers whether the contact pass goes on with the next pair.
    bool resolveEnemyPair(GameObject* a, GameObject* b);
    bool resolveHeroEnemyContact(Player* hero, GameObject* enemy);
    bool resolveHeroBulletContact(Player* hero, GameObject* bullet);
    bool resolveIcreamContact(GameObject* icream, GameObject* enemy);
    // The stomp test of this frame's hero against the enemy.
    bool isStomp(Player* hero, GameObject* enemy) const;
    // A boss hit by `points`; a boss that dies of it is queued, counted and
    // its death handled a second later.
    void hitBoss(GameObject* boss, float points, bool queue);
    void catchInWeb(Player* hero, GameObject* web);
    // An enemy a block released joins the level.
    void addProducedEnemy(GameObject* enemy);
    void addProjectile(GameObject* projectile);
    std::function<void()> _webBound;
    // ---- death and revival state
    std::function<void()> _playerDie;
    std::function<void()> _onRevived;
};
