#pragma once
// The player's lasting settings and Facebook identity: one row of the table
// "config", loaded once into a process-wide record that writers change in
// memory and then save with updateConfigInfo().
#include <string>

#include "data/SqlQuery.h"
#include "engine/core/Ref.h"

class ConfigInfo : public stage::Ref {
public:
    static constexpr const char* TABLE_NAME = "config";
    static constexpr int COLUMN_COUNT = 12;

    // The stored row, or a new default row inserted now; null only when no row
    // exists and the insert failed (a later call tries again).
    static ConfigInfo* getInstance();
    // Forgets the loaded record (a fresh process in tests).
    static void destroyInstance();
    // A default record, not stored, with the host's Facebook application id.
    static ConfigInfo* create();

    ConfigInfo() = default;
    // Takes the Facebook application id from the host: it replaces the stored one.
    bool init();

    bool getTurnOnMusic() const { return _turnOnMusic; }
    void setTurnOnMusic(bool on) { _turnOnMusic = on; }
    bool getTurnOnSound() const { return _turnOnSound; }
    void setTurnOnSound(bool on) { _turnOnSound = on; }
    bool getIsFirstTime() const { return _isFirstTime; }
    void setIsFirstTime(bool first) { _isFirstTime = first; }
    // A full-life countdown was started in this run; never stored.
    bool getIsScheduleNotify() const { return _isScheduleNotify; }
    void setIsScheduleNotify(bool scheduled) { _isScheduleNotify = scheduled; }
    int getMaxLevel() const { return _maxLevel; }
    void setMaxLevel(int level) { _maxLevel = level; }
    // Where the world map last showed the player marker; never stored.
    int getCurrMaxLevel() const { return _currMaxLevel; }
    void setCurrMaxLevel(int level) { _currMaxLevel = level; }
    // Seconds since the epoch.
    double getLastReceiveLife() const { return _lastReceiveLife; }
    void setLastReceiveLife(double time) { _lastReceiveLife = time; }
    int getLifeReceived() const { return _lifeReceived; }
    void setLifeReceived(int lives) { _lifeReceived = lives; }
    // The access token is held in memory only: it is never written to the
    // database, and a stored value is ignored.
    const std::string& getFbToken() const { return _fbToken; }
    void setFbToken(const std::string& token) { _fbToken = token; }
    const std::string& getFbEmail() const { return _fbEmail; }
    void setFbEmail(const std::string& email) { _fbEmail = email; }
    const std::string& getFbName() const { return _fbName; }
    void setFbName(const std::string& name) { _fbName = name; }
    const std::string& getFbId() const { return _fbId; }
    void setFbId(const std::string& id) { _fbId = id; }
    const std::string& getFbAvatar() const { return _fbAvatar; }
    void setFbAvatar(const std::string& avatar) { _fbAvatar = avatar; }
    const std::string& getFbAppId() const { return _fbAppId; }
    void setFbAppId(const std::string& appId) { _fbAppId = appId; }

    bool insertConfigInfo();
    // Writes every field to the table; false when the write failed (the
    // stored row is then unchanged).
    bool updateConfigInfo();
    bool deleteConfigInfo();

    static std::string getCreateTableQuery();
    static std::string getSelectQuery();
    static std::string getSelectAllQuery();
    static std::string getDeleteQuery();
    SqlQuery getInsertQuery() const;
    SqlQuery getUpdateQuery() const;

private:
    std::string _fbId;
    std::string _fbName;
    std::string _fbEmail;
    std::string _fbAvatar;
    std::string _fbAppId;
    std::string _fbToken;
    bool _turnOnMusic = true;
    bool _turnOnSound = true;
    bool _isFirstTime = true;
    int _maxLevel = 0;
    double _lastReceiveLife = 0.0;
    int _lifeReceived = 0;
    bool _isScheduleNotify = false;
    int _currMaxLevel = 0;
};
