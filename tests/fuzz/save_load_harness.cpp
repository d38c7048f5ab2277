/*
 * Plays one save file through the game's load path and returns the first thing that leaves the
 * game unplayable, or an empty string. CheckLoadPath prepares the surroundings: it writes the
 * bytes to disk, resets the game's statics and builds a world on the two folders. Check then
 * drives that world in a fixed order: load the scenes, step once so the save is read, swipe, read
 * back the new save, and step until the stage is open.
 */
#include "fuzz/save_load_harness.h"

#include "engine/core/world.h"
#include "game/flow/game_limits.h"
#include "game/flow/game_statics.h"
#include "game/flow/save_checks.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_file.h"
#include "game/flow/save_system.h"

#include <cstdio>
#include <fstream>

namespace fuzz {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kTestFinalStage = 3;      // the test content authors stages 1 to 3
// At 1/60 s a frame this allows 2 s, four times the 30 frames of the fade-out.
constexpr int kFramesToOpenStage = 120; // the fade-out takes 0.5 s

std::string Check(engine::World& world) {
    using game::GameManager;
    if (!world.LoadSceneNow("Game") || !world.LoadSceneNow("Stage0", engine::LoadSceneMode::Additive))
        return "the main screen did not load";
    GameManager* gm = GameManager::GM();
    if (!gm) return "no game manager";
    // Set ahead of the first step, because the save is read during that step.
    gm->finalStage = kTestFinalStage;
    world.Step(kDt); // the manager reads the save
    if (gm->lastOpenedStage < game::kFirstStageNumber || gm->lastOpenedStage > game::kLastStageNumber)
        return "stage " + std::to_string(gm->lastOpenedStage) + " was loaded";
    if (gm->Diamond() < 0 || gm->Diamond() > game::kMaxDiamonds)
        return "a balance of " + std::to_string(gm->Diamond()) + " was loaded";
    const bool random = gm->IsRandStage();
    // A random stage is played in an authored scene, so its index has to lie in 1 to 3 whatever
    // the save held; a stage that is not random names its own scene.
    const int scene = random ? gm->randStageInfo.randStageIndex : gm->lastOpenedStage;
    if (random && (scene < 1 || scene > kTestFinalStage))
        return "random stage " + std::to_string(gm->lastOpenedStage) + " reuses stage " +
               std::to_string(scene);

    gm->StartScene();
    const std::optional<game::SaveData> saved = game::SaveSystem::LoadInfo(world);
    if (!saved) return "the save written at the swipe cannot be read back";
    // An empty answer means that no value needs repair, so what the load put right must not come
    // back in the next save.
    if (!game::CheckProgressValues(*saved, kTestFinalStage).empty())
        return "the next save holds values the load would repair";
    const std::string name = GameManager::StageSceneName(scene);
    for (int i = 0; i < kFramesToOpenStage && !world.GetSceneByName(name); ++i)
        world.Step(kDt);
    // Looked up again because the loop ends both when the scene appears and when the frames run
    // out.
    if (!world.GetSceneByName(name)) return "the stage scene " + name + " did not open";
    world.Step(kDt);
    if (!GameManager::GM() || !GameManager::GM()->curStageInfo)
        return "the stage " + name + " has no stage to play";
    return {};
}

} // namespace

std::string CheckLoadPath(std::span<const std::uint8_t> bytes, const std::string& contentDir,
                          const std::string& dataDir) {
    const std::string path = dataDir + "/playInfo.fun";
    {
        // The inner scope closes the stream, so the bytes are on disk before the world reads them.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return "could not write " + path;
    }
    // Bytes that do not decode start a fresh game (that path is the decoder fuzzer's): skip the copies
    // the reader keeps, so a long run does not fill the folder.
    const bool decodes = game::DecodeSaveData(bytes).ok();
    // Statics outlive a world, and a fuzzer runs many inputs in one process; without this, one
    // input's state would reach the next.
    game::ResetGameStatics();
    std::string result;
    {
        engine::World world(game::GameRegistry(), 1);
        world.log().SetSink([](engine::LogLevel, std::string_view) {});
        world.SetContentDir(contentDir);
        world.SetDataDir(dataDir);
        result = Check(world);
    }
    // Comes after the scope above, so the world is already destroyed when the statics are cleared.
    game::ResetGameStatics();
    if (!decodes)
        for (int age = 0; age < game::kDamagedSaveCopies; ++age)
            std::remove(game::DamagedSavePath(path, age).c_str());
    return result;
}

} // namespace fuzz
