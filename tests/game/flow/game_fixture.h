/*
 * Gives each test its own world, torn down with its folder afterwards. The GameTest constructor
 * resets the statics, empties the folder and points the world at it before a scene loads; log
 * lines then collect in a list that Logged and Errors search. MakePool is separate: it fills an
 * object pool from templates built in code, so no scene is needed.
 */
#pragma once
// A world with the game's types, a private data folder, captured log lines and fresh statics.
#include "engine/core/world.h"
#include "game/ads/google_mobile_ad_test.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/flow/game_statics.h"
#include "game/flow/save_system.h"
#include "game/flow/stage.h"
#include "game/flow/start_game.h"
#include "game/register.h"
#include "game/ui/window_manager.h"
#include "game/world/box.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace gametest {

using namespace engine;
using namespace game;

using game::GameRegistry;

using game::ResetGameStatics;

// A pool whose boxes carry a Box component and whose other kinds are bare objects (two copies each).
inline GameObjectPool* MakePool(World& world) {
    GameObject* boot = world.CreateGameObject("Boot");
    // Switched off before StartGame is added, so the component joins an inactive object.
    boot->SetActive(false);
    auto* sg = boot->AddComponent<StartGame>();
    for (int t = 0; t < kPoolTagCount; ++t) {
        auto tag = static_cast<PoolTag>(t);
        GameObject* tmpl = world.CreateTemplate(std::string("pool-") + PoolTagName(tag));
        if (tag == PoolTag::Box_Low || tag == PoolTag::Box_Mid || tag == PoolTag::Box_High)
            tmpl->AddComponent<Box>();
        sg->ForTag(tag) = tmpl;
    }
    GameObjectPool* pool = GameObjectPool::Instance(world);
    // Set ahead of Init, which builds the pool from the templates.
    pool->SetPoolCount(2);
    pool->Init(*sg);
    return pool;
}

class GameTest : public ::testing::Test {
protected:
    // The truck shuffle test replays the draws with its own Random(7), so both seeds must change
    // together.
    GameTest() : world(GameRegistry(), 7) {
        ResetGameStatics();
        // The process id keeps test processes running at once out of each other's folders.
        dataDir = std::filesystem::temp_directory_path() /
                  ("haultown-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        world.SetDataDir(dataDir.string());
        world.SetContentDir(std::string(HT_TEST_DIR) + "/game/flow/content");
        world.log().SetSink([this](LogLevel l, std::string_view t) { lines.push_back({l, std::string(t)}); });
    }
    ~GameTest() override {
        // Must come before remove_all, or a pending save could write into the folder being
        // deleted.
        SaveSystem::FinishSaves(world); // as the game does when it quits: nothing is left writing
        ResetGameStatics();
        std::filesystem::remove_all(dataDir);
    }
    // Matches a whole line at any level; a partial text does not count.
    bool Logged(const std::string& text) const {
        for (auto& l : lines)
            if (l.second == text) return true;
        return false;
    }
    // Empty when nothing failed, so tests can stream it into an assertion message.
    std::string Errors() const {
        std::string s;
        for (auto& l : lines)
            if (l.first == LogLevel::Error) s += l.second + "\n";
        return s;
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            world.Step(dt);
    }

    World world;
    std::filesystem::path dataDir;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

} // namespace gametest
