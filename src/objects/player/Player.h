#pragma once
// The hero (kind 45): the one object the user steers. The map builds it when
// a level loads, places it and tells it about the map it belongs to.
#include <functional>

#include "game/GameObject.h"

enum PLAYER_STATUS : int32_t {
    PLAYER_STATUS_IDLE = 0,
    PLAYER_STATUS_WALK = 1,
    PLAYER_STATUS_RUN = 2,
    PLAYER_STATUS_JUMP = 3,
    PLAYER_STATUS_SWIM = 4,
    PLAYER_STATUS_BOUND = 5,
    PLAYER_STATUS_SHOCK = 6,
    PLAYER_STATUS_SKY_DIVING = 7,
    PLAYER_STATUS_CLIMB = 8,
};

class Player : public GameObject {
public:
    // From the sprite frame "player.png"; null when the frame is missing.
    static Player* create();
    // The hero's starting state: kind, shot, anchor at the feet.
    virtual void selfInit();

    // Puts the dust effects on the hero's parent, the map layer.
    virtual void setSmoke();
    void setMap(void* map) { _map = map; }
    void* getMap() const { return _map; }
    void setPlayerAtFinishCallBack(std::function<void()> callback) { _atFinish = std::move(callback); }
    void setPlayerDieCompleteCallBack(std::function<void()> callback) { _dieComplete = std::move(callback); }

    virtual PLAYER_STATUS getPlayerStatus() { return _playerStatus; }
    virtual void setPlayerStatus(PLAYER_STATUS status) { _playerStatus = status; }

protected:
    Player() = default;

    PLAYER_STATUS _playerStatus = PLAYER_STATUS_IDLE;
    void* _map = nullptr;
    std::function<void()> _atFinish;
    std::function<void()> _dieComplete;
};
