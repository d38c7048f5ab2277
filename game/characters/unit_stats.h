#pragma once
// The kinds of characters and their shared, read-only tuning records.
#include "engine/core/field_traits.h"
#include "game/flow/game_limits.h"

#include <span>

namespace game {

enum class UnitType : int { Ai = 0, Ai_Money = 1, Player = 2, Ai_Tank = 3, Ai_Tank2 = 4 };

inline constexpr engine::EnumEntry<UnitType> kUnitTypeNames[] = {{"Ai", UnitType::Ai},
                                                                 {"Ai_Money", UnitType::Ai_Money},
                                                                 {"Player", UnitType::Player},
                                                                 {"Ai_Tank", UnitType::Ai_Tank},
                                                                 {"Ai_Tank2", UnitType::Ai_Tank2}};
constexpr std::span<const engine::EnumEntry<UnitType>> EnumEntries(UnitType) {
    return kUnitTypeNames;
}

struct UnitStats : engine::Asset {
    UnitType type = UnitType::Ai;
    float speed = 0;        // world units per second
    float stunTime = 0;     // seconds a crushed character stays stunned
    int maximumMoney = 0;   // rivals: money above which they go shopping
    int maximumScore = 0;   // rivals: carried score above which they go to their truck
    float lowValueProp = 0; // rivals: chance of a low-value item spot
    float midValueProp = 0; // rivals: chance of a mid-value item spot; high-value spots get the rest

    static void Reflect(engine::TypeBuilder<UnitStats>& t) {
        t.Field("type", &UnitStats::type)
            .Field("speed", &UnitStats::speed)
            .Range(kMinUnitSpeed, kMaxUnitSpeed)
            .Field("stunTime", &UnitStats::stunTime)
            .Range(kMinStunSeconds, kMaxStunSeconds)
            .Field("maximumMoney", &UnitStats::maximumMoney)
            .Range(0, kMaxItemPrice)
            .Field("maximumScore", &UnitStats::maximumScore)
            .Range(0, kMaxGoalScore)
            .Field("lowValueProp", &UnitStats::lowValueProp)
            .Range(0, 1)
            .Field("midValueProp", &UnitStats::midValueProp)
            .Range(0, 1);
    }
};

} // namespace game
