#pragma once
// The largest numbers the game plays with. The content readers, the save loader and the game's own
// arithmetic keep stage numbers, balances, scores and counts inside these ranges, so that nothing wraps
// round to a negative number (a stage "-2147483648" that cannot be opened, a balance that goes negative
// and is saved).
#include "engine/core/saturating.h"

namespace game {

// The largest stage number. Past the authored stages the numbers go on (random stages); a win on this
// one plays it again instead of going on.
inline constexpr int kLastStageNumber = 999'999;

// The largest diamond balance, in diamonds: nine digits fit the counters of the main and result screens.
inline constexpr int kMaxDiamonds = 999'999'999;

// A diamond balance after a credit (or a debit, when amount is negative), within [0, kMaxDiamonds].
constexpr int AddDiamonds(int balance, long long amount) {
    return engine::ClampToInt(static_cast<long long>(balance) + amount, 0, kMaxDiamonds);
}

// Authored stage content, each in its own unit.
inline constexpr int kMaxGoalScore = 100'000;    // truck score that wins a stage
inline constexpr int kMaxMoneyPickup = 10'000;   // money one pickup is worth
inline constexpr int kMaxItemScore = 10'000;     // score one item adds
inline constexpr int kMaxItemPrice = 100'000;    // money one item costs
inline constexpr int kMaxPedestrians = 40;       // pedestrians walking a stage at once
inline constexpr float kMinSpawnDelay = 0.1f;    // seconds between two new pedestrians, at least
inline constexpr float kMaxSpawnDelay = 600;     // ... and at most
inline constexpr float kMinFlightSeconds = 0.1f; // the shortest camera flight (intro, to the player)
inline constexpr float kMaxFlightSeconds = 60;   // ... and the longest
inline constexpr float kMinUnitSpeed = 0.1f;     // a character's speed, world units per second
inline constexpr float kMaxUnitSpeed = 50;       // ... and at most
inline constexpr float kMinStunSeconds = 0.1f;   // how long a crushed character stays stunned
inline constexpr float kMaxStunSeconds = 30;     // ... and at most
inline constexpr int kMaxAuthoredStages = 999;   // stage scenes or maps, numbered from 1 (finalStage)

} // namespace game
