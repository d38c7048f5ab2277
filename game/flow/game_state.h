/*
 * Defines the four phases of the game and a name table through which reflection can list them.
 */
#pragma once
#include "engine/core/reflect.h"

#include <span>

namespace game {

enum class GameState : int { Idle = 0, Start = 1, Play = 2, End = 3 };

inline constexpr engine::EnumEntry<GameState> kGameStateNames[] = {{"Idle", GameState::Idle},
                                                                   {"Start", GameState::Start},
                                                                   {"Play", GameState::Play},
                                                                   {"End", GameState::End}};
// The argument only selects the overload by its type; its value is not used.
constexpr std::span<const engine::EnumEntry<GameState>> EnumEntries(GameState) {
    return kGameStateNames;
}

} // namespace game
