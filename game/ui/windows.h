/*
 * Numbers the game's windows and pairs each number with a name, for reflection and for the window
 * manager's error text.
 */
#pragma once
#include "engine/core/reflect.h"

#include <span>

namespace game {

// Window identifiers: the index into WindowManager::windows.
enum class Windows : int {
    // Changing a value without moving the matching entry of the windows list makes GetWindow
    // return a different window.
    Win = 0,
    RewardPopUp = 1,
    Defeated = 2,
    Main = 3,
    SkinStorage = 4,
    CarSkinStorage = 5,
    InGame = 6
};

// Kept in the order of the values, because GetWindow indexes it by number: entry 3 has to be Main.
inline constexpr engine::EnumEntry<Windows> kWindowsNames[] = {{"Win", Windows::Win},
                                                               {"RewardPopUp", Windows::RewardPopUp},
                                                               {"Defeated", Windows::Defeated},
                                                               {"Main", Windows::Main},
                                                               {"SkinStorage", Windows::SkinStorage},
                                                               {"CarSkinStorage", Windows::CarSkinStorage},
                                                               {"InGame", Windows::InGame}};
// The argument's value is unused; its type alone selects this overload.
constexpr std::span<const engine::EnumEntry<Windows>> EnumEntries(Windows) {
    return kWindowsNames;
}

} // namespace game
