#pragma once
// What a decoded save may hold and still be played: the stage to play next, the authored stage a random
// stage reuses and the diamond balance. A file can decode cleanly and still hold values no game wrote
// (an edited file, a bit flipped on disk); loading one as it stands would lock the game on a scene that
// does not exist. The skin masks and selections are checked where the storages load them.
#include "game/flow/save_data.h"

#include <string>
#include <vector>

namespace game {

// The first stage of the game.
inline constexpr int kFirstStageNumber = 1;

// One value of a record that the game cannot play, and the nearest value it can.
struct SaveFieldRepair {
    std::string field; // the member's name in the save file
    int was = 0;
    int now = 0;
    std::string why; // what the value must be, in plain words
};

// The progress values of `d` outside what the game plays with `finalStage` authored stages, each with
// its nearest playable value; empty when all of them can be played. The record is left as it is.
std::vector<SaveFieldRepair> CheckProgressValues(const SaveData& d, int finalStage);

// Replaces each value CheckProgressValues names by its nearest playable one and keeps everything else.
std::vector<SaveFieldRepair> RepairProgressValues(SaveData& d, int finalStage);

// "openStage is 0 (stages count from 1); using 1": one line for the log or the save tool.
std::string DescribeRepair(const SaveFieldRepair& r);

// Rival choices of a random stage the game could have drawn: none, or one index from 0 per rival.
// Empty when they can be, else why not.
std::string CheckRandomRivals(const SaveData& d);

} // namespace game
