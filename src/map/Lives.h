#pragma once
// The lives stock: the player record's count is the authority and the shop
// item "mox_life" mirrors it. Every place that changes the stock goes through
// here so that both copies always agree.
class Lives {
public:
    // Lives after a finished countdown, the alive reward or an instant refill.
    static constexpr int FULL_LIFE_COUNT = 4;
    // Lives an empty stock gets back each time the world map is built.
    static constexpr int MAP_REFILL_LIFE_COUNT = 3;
    // Ice creams that come with the alive popup's reward.
    static constexpr int ALIVE_REWARD_ICE_CREAM = 15;

    // The stored count; 0 without a player record.
    static int getLives();
    // Sets the count (never below 0) in the player record and in "mox_life",
    // saving both; true when both were written.
    static bool setLives(int lives);
    // Lives bought or received: both copies raised, and the full-lives
    // reminder withdrawn (the wait is over).
    static bool addLives(int count);
    // The world map's rule: an empty stock becomes 3 lives, in the player
    // record and in "mox_life". True when it refilled.
    static bool refillOnWorldMap();
    // The "mox_life" quantity as stored; -1 when it cannot be read.
    static int getMirroredLives();
};
