#pragma once
// Writes the whole progress record at once and reads it back ("playInfo.fun" in the data folder).
#include "engine/core/world.h"
#include "game/flow/random_stage_info.h"
#include "game/flow/save_data.h"

#include <memory>
#include <optional>

namespace game {

class MainWindows;
class StorageButtonGroup;
class SoundManager;
class SaveDisk;

// The record as the screens and managers hold it right now (the diamonds come from the game manager).
SaveData MakeSaveData(int lastStageIndex, const MainWindows* main, const StorageButtonGroup* skin,
                      const StorageButtonGroup* car, const SoundManager* sm,
                      const RandomStageInfo& randStage);

// Replaces the loaded progress values the game cannot play (stage number, random stage, diamonds) by the
// nearest ones it can, with one error line per field, and keeps everything else.
void RepairLoadedProgress(engine::World& world, SaveData& d, int finalStage);

// Saves go to the disk off the frame (see SaveWriter): the record is taken when the game saves, and the
// frame goes on while it is written. What became of a save (a failure's log line, the notice to the
// player, the progress kept in memory) is taken in a fixed number of frames later, waiting for the
// disk only if it is slower than that, so that a run plays the same whatever the disk's speed; and at
// once wherever the game needs the file to be there: before the save is read, when the run ends and
// before the data folder changes.
inline constexpr long long kSaveSettleFrames = 30; // half a second at 60 frames a second

class SaveSystem {
public:
    SaveSystem() = delete;
    static std::string Path(const engine::World& world) { return world.dataDir() + "/playInfo.fun"; }
    // Sends the record to the disk; a failure is logged and leaves the old file as it was.
    static void SaveInfo(engine::World& world, int stageIndex, const MainWindows* main,
                         const StorageButtonGroup* skin, const StorageButtonGroup* car,
                         const SoundManager* sm, const RandomStageInfo& randInfo);
    static void Save(engine::World& world, const SaveData& data);
    // Saves and returns once the record is on disk: true when it got there (for tools and tests that
    // read the file next).
    static bool SaveNow(engine::World& world, const SaveData& data);
    // Returns once every save so far is on disk or has failed, with what became of them taken in.
    static void FinishSaves(engine::World& world);
    // Where this world's saves are written from now on (the disk; tests put a stand-in there).
    static void UseDisk(engine::World& world, std::shared_ptr<SaveDisk> disk);
    // The saved record, or nothing (logged) when there is no readable file. Saves still on their way
    // are finished first.
    static std::optional<SaveData> LoadInfo(engine::World& world);
};

} // namespace game
