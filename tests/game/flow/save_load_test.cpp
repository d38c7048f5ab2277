// Saves that decode but hold values no game wrote, read by the game manager of a freshly loaded "Game":
// each value out of range becomes the nearest playable one with an error line naming the field, the
// rest of the record is kept, the stage that follows can be opened, and the next save writes the
// repaired values.
#include "game/flow/game_fixture.h"
#include "game/flow/game_limits.h"
#include "game/flow/save_system.h"

#include <climits>

using namespace gametest;

namespace {
constexpr float kDt = 1.0f / 60;
// The test content authors stages 1 to 3.
constexpr int kFinalStage = 3;

class SaveLoad : public GameTest {
protected:
    GameManager* gm() const { return GameManager::GM(); }
    // Loads the main screen over the given save and runs its first frame (the manager reads the save).
    void LoadMainScreenOver(const game::SaveData& d) {
        ASSERT_TRUE(SaveSystem::SaveNow(world, d));
        ASSERT_TRUE(world.LoadSceneNow("Game")) << Errors();
        ASSERT_TRUE(world.LoadSceneNow("Stage0", LoadSceneMode::Additive)) << Errors();
        ASSERT_NE(gm(), nullptr);
        gm()->finalStage = kFinalStage;
        world.Step(kDt);
    }
    std::string ErrorsNaming(const std::string& field) const {
        std::string s;
        for (auto& l : lines)
            if (l.first == LogLevel::Error && l.second.find(field + " is ") != std::string::npos)
                s += l.second + "\n";
        return s;
    }
};

TEST_F(SaveLoad, ValuesTheGameCannotPlayAreRepairedOneFieldAtATime) {
    struct Case {
        const char* name;
        int openStage, randStageIndex, diamond;
        int wantStage, wantIndex, wantDiamond;
        const char* field; // the one field named in an error line; null when all values are fine
        const char* scene; // the stage scene the next switch opens
    };
    const Case cases[] = {
        {"stage 0", 0, 0, 10, 1, 0, 10, "openStage", "Stage1"},
        {"stage -5", -5, 0, 10, 1, 0, 10, "openStage", "Stage1"},
        {"stage INT_MIN", INT_MIN, 2, 10, 1, 2, 10, "openStage", "Stage1"},
        {"stage INT_MAX", INT_MAX, 2, 10, game::kLastStageNumber, 2, 10, "openStage", "Stage2"},
        {"random stage without a scene", 100000, 0, 10, 100000, 1, 10, "randStageIndex", "Stage1"},
        {"random stage past the last", kFinalStage + 1, 99, 10, kFinalStage + 1, kFinalStage, 10,
         "randStageIndex", "Stage3"},
        {"random stage below the first", kFinalStage + 1, -1, 10, kFinalStage + 1, 1, 10, "randStageIndex",
         "Stage1"},
        {"negative balance", 2, 0, -1000, 2, 0, 0, "diamond", "Stage2"},
        {"lowest balance", 2, 0, INT_MIN, 2, 0, 0, "diamond", "Stage2"},
        {"highest balance", 2, 0, INT_MAX, 2, 0, game::kMaxDiamonds, "diamond", "Stage2"},
        // An authored stage does not use the random index, which the first random stage draws anew.
        {"authored stage, stale index", 2, 99, 10, 2, 99, 10, nullptr, "Stage2"},
        {"all playable", kFinalStage + 2, 2, 4321, kFinalStage + 2, 2, 4321, nullptr, "Stage2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameStatics();
        lines.clear();
        game::SaveData d;
        d.openStage = c.openStage;
        d.randStageIndex = c.randStageIndex;
        d.diamond = c.diamond;
        d.randAiIndexs = std::vector<int>{1, 0, 1};
        d.isMute = d.nonVibrate = d.tutorialDone = d.isNewCarSkin = true;
        LoadMainScreenOver(d);
        if (HasFatalFailure()) return;

        EXPECT_EQ(gm()->lastOpenedStage, c.wantStage);
        EXPECT_EQ(gm()->randStageInfo.randStageIndex, c.wantIndex);
        EXPECT_EQ(gm()->Diamond(), c.wantDiamond);
        for (const char* field : {"openStage", "randStageIndex", "diamond"}) {
            const std::string named = ErrorsNaming(field);
            if (c.field && std::string(field) == c.field)
                EXPECT_EQ(std::count(named.begin(), named.end(), '\n'), 1) << "one line for " << field;
            else
                EXPECT_EQ(named, "") << "a field that was fine was reported";
        }
        // Everything else is kept.
        EXPECT_TRUE(gm()->tutorialDone);
        EXPECT_EQ(gm()->randStageInfo.randAiIndex, d.randAiIndexs);
        EXPECT_TRUE(gm()->sound->isMute);
        EXPECT_TRUE(gm()->sound->noVibrate);

        // The swipe to play: the save then holds the repaired values, and the stage opens.
        gm()->StartScene();
        std::optional<game::SaveData> saved = SaveSystem::LoadInfo(world);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->openStage, c.wantStage);
        EXPECT_EQ(saved->diamond, c.wantDiamond);
        EXPECT_EQ(saved->randStageIndex, c.wantIndex);
        EXPECT_TRUE(saved->isMute && saved->nonVibrate && saved->tutorialDone && saved->isNewCarSkin);
        bool opened = false;
        for (int i = 0; i < 120 && !opened; ++i) {
            world.Step(kDt);
            opened = world.GetSceneByName(c.scene) != nullptr;
        }
        ASSERT_TRUE(opened) << "the stage scene " << c.scene << " did not open; errors:\n" << Errors();
        world.Step(kDt);
        ASSERT_NE(gm(), nullptr);
        EXPECT_NE(gm()->curStageInfo.get(), nullptr) << "no stage to play; errors:\n" << Errors();
        EXPECT_EQ(gm()->lastOpenedStage, c.wantStage);
    }
}

} // namespace
