#pragma once

#include <optional>
#include <vector>

namespace game {

// Everything the game keeps between runs: written whole to "playInfo.fun" on every save and read back
// before every "Game" scene. Field order is the order of the members in the file.
// The defaults are the state of a fresh install (no save file yet).
struct SaveData {
    int openStage = 1;                            // stage to play next; the first stage is 1
    bool isNewSkin = false;                       // new-item badge of the main screen's character-skin button
    bool isNewCarSkin = false;                    // the same badge of the car-skin button
    int skinOpenMask = 0;                         // bit i: character skin i opened
    int carSkinOpenMask = 0;                      // bit i: car skin i opened
    int skinGetMask = 0;                          // bit i: character skin i bought
    int carSkinGetMask = 0;                       // bit i: car skin i bought
    int curSkinIndex = -1;                        // selected character skin, -1 for the default one
    int curCarSkinIndex = -1;                     // selected car skin, -1 for the default one
    bool isMute = false;                          // sound setting
    bool nonVibrate = false;                      // vibration setting
    int diamond = 0;                              // persistent currency
    int randStageIndex = 0;                       // authored stage reused by the current random stage
    std::optional<std::vector<int>> randAiIndexs; // rivals drawn for the random stage; none before the first
    bool tutorialDone = false;

    bool operator==(const SaveData&) const = default;
};

} // namespace game
