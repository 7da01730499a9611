#pragma once
// One world's state (unlocked, its gate asking friends, stored width): a row of
// the table "worlds", read fresh at each use. The world map also hangs the
// catalog's pictures, levels and decorations on it; those are never stored.
#include <string>

#include "data/DecorationInfo.h"
#include "data/LevelInfo.h"
#include "data/SqlQuery.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"

class WorldInfo : public stage::Ref {
public:
    static constexpr const char* TABLE_NAME = "worlds";
    static constexpr int COLUMN_COUNT = 4;

    // The world's record (world 1 starts unlocked), read from its row; a world
    // without a row gets one now.
    static WorldInfo* create(int worldId);
    // Every stored world, by id; false (and an empty list) when the read failed.
    static bool getWorldList(stage::Vector<WorldInfo*>& list);

    WorldInfo() = default;
    bool init();

    int getWorldId() const { return _worldId; }
    void setWorldId(int id) { _worldId = id; }
    bool getUnlocked() const { return _unlocked; }
    void setUnlocked(bool unlocked) { _unlocked = unlocked; }
    bool getAskFriends() const { return _askFriends; }
    void setAskFriends(bool askFriends) { _askFriends = askFriends; }
    int getWidthContent() const { return _widthContent; }
    void setWidthContent(int width) { _widthContent = width; }
    const std::string& getWorldIcon() const { return _worldIcon; }
    void setWorldIcon(const std::string& icon) { _worldIcon = icon; }
    const std::string& getLevelIcon() const { return _levelIcon; }
    void setLevelIcon(const std::string& icon) { _levelIcon = icon; }
    const stage::Vector<LevelInfo*>& getLevels() const { return _levels; }
    void setLevels(const stage::Vector<LevelInfo*>& levels) { _levels = levels; }
    const stage::Vector<DecorationInfo*>& getDecorations() const { return _decorations; }
    void setDecorations(const stage::Vector<DecorationInfo*>& decorations) { _decorations = decorations; }

    // Reads the stored fields of the record's id, or inserts the record.
    void getOrCreateWorldInfo();
    // Updates the row, or inserts it when missing; whether it was written.
    bool createOrUpdateWorldInfo();
    bool deleteWorldInfo();

    static std::string getCreateTableQuery();
    static std::string getSelectAllQuery();
    static SqlQuery getSelectByIdQuery(int id);
    SqlQuery getInsertQuery() const;
    SqlQuery getUpdateQuery() const;
    SqlQuery getDeleteQuery() const;

private:
    int _worldId = 0;
    bool _unlocked = false;
    bool _askFriends = false;
    int _widthContent = 0;
    std::string _worldIcon;
    std::string _levelIcon;
    stage::Vector<LevelInfo*> _levels;
    stage::Vector<DecorationInfo*> _decorations;
};
