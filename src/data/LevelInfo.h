#pragma once
// One level's progress (best and last score, stars, unlocked, its world and
// the icon's place on the world map): a row of the table "levels", read fresh
// at each use.
#include <string>

#include "data/SqlQuery.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

class LevelInfo : public stage::Ref {
public:
    static constexpr const char* TABLE_NAME = "levels";
    static constexpr int COLUMN_COUNT = 8;

    // The level's record, read from its row; a level without a row gets one
    // now, with the defaults.
    static LevelInfo* create(int levelId);
    // Fills `list` with the levels of one world / every level, in the order
    // the database returns them; false (and an empty list) when the read failed.
    static bool getLevelByWorldId(int worldId, stage::Vector<LevelInfo*>& list);
    static bool getAllLevel(stage::Vector<LevelInfo*>& list);

    LevelInfo() = default;
    bool init();

    int getLevelId() const { return _levelId; }
    void setLevelId(int id) { _levelId = id; }
    int getMaxScore() const { return _maxScore; }
    void setMaxScore(int score) { _maxScore = score; }
    int getLastestScore() const { return _lastestScore; }
    void setLastestScore(int score) { _lastestScore = score; }
    int getStar() const { return _star; }
    void setStar(int star) { _star = star; }
    bool getUnlocked() const { return _unlocked; }
    void setUnlocked(bool unlocked) { _unlocked = unlocked; }
    int getWorldId() const { return _worldId; }
    void setWorldId(int id) { _worldId = id; }
    int getLevelPosX() const { return _levelPosX; }
    void setLevelPosX(int x) { _levelPosX = x; }
    int getLevelPosY() const { return _levelPosY; }
    void setLevelPosY(int y) { _levelPosY = y; }

    // Reads the row of the record's id into it, or inserts the record when
    // there is none.
    void getOrCreateLevelInfo();
    // Updates the row, or inserts it when missing; whether it was written.
    bool createOrUpdateLevelInfo();
    bool deleteLevelInfo();
    // {"level":%d, "score":%d, "star":%d} with the id, best score and stars.
    std::string serializeJson() const;

    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    static SqlQuery getSelectByIdQuery(int id);
    static SqlQuery getSelectByWorldIdQuery(int worldId);
    SqlQuery getInsertQuery() const;
    SqlQuery getUpdateQuery() const;
    SqlQuery getDeleteQuery() const;

    // Copies every stored field of another record of the same level.
    void copyFrom(const LevelInfo& other);

private:
    int _levelId = 0;
    int _maxScore = 0;
    int _lastestScore = 0;
    int _star = 0;
    bool _unlocked = false;
    int _worldId = 0;
    int _levelPosX = 0;
    int _levelPosY = 0;
};
