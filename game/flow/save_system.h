#pragma once
// Writes the whole progress record at once and reads it back ("playInfo.fun" in the data folder).
#include "engine/core/world.h"
#include "game/flow/random_stage_info.h"
#include "game/flow/save_data.h"

#include <optional>

namespace game {

class MainWindows;
class StorageButtonGroup;
class SoundManager;

// The record as the screens and managers hold it right now (the diamonds come from the game manager).
SaveData MakeSaveData(int lastStageIndex, const MainWindows* main, const StorageButtonGroup* skin,
                      const StorageButtonGroup* car, const SoundManager* sm,
                      const RandomStageInfo& randStage);

// Replaces the loaded progress values the game cannot play (stage number, random stage, diamonds) by the
// nearest ones it can, with one error line per field, and keeps everything else.
void RepairLoadedProgress(engine::World& world, SaveData& d, int finalStage);

class SaveSystem {
public:
    SaveSystem() = delete;
    static std::string Path(const engine::World& world) { return world.dataDir() + "/playInfo.fun"; }
    // True when the record reached the disk; a failure is logged and leaves the old file as it was.
    static bool SaveInfo(engine::World& world, int stageIndex, const MainWindows* main,
                         const StorageButtonGroup* skin, const StorageButtonGroup* car,
                         const SoundManager* sm, const RandomStageInfo& randInfo);
    static bool Save(engine::World& world, const SaveData& data);
    // The saved record, or nothing (logged) when there is no readable file.
    static std::optional<SaveData> LoadInfo(engine::World& world);
};

} // namespace game
