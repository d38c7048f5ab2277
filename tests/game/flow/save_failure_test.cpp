// Saves that fail because a file stands where the data folder should be: the progress in memory stays
// the truth across scene switches, the player is told once, and the first save that can reach the disk
// again writes everything.
#include "game/flow/game_fixture.h"
#include "game/flow/save_keeper.h"
#include "game/flow/save_system.h"
#include "game/ui/notice_card.h"

#include <fstream>

using namespace gametest;

namespace {
constexpr float kDt = 1.0f / 60;

class SaveFailure : public GameTest {
protected:
    GameManager* gm() const { return GameManager::GM(); }
    bool StepUntilLoaded(const std::string& scene) {
        for (int i = 0; i < 120; ++i) {
            world.Step(kDt);
            if (world.GetSceneByName(scene)) {
                world.Step(kDt); // the new manager reads the save on its first frame
                return true;
            }
        }
        return false;
    }
    int ErrorsContaining(const std::string& text) const {
        int n = 0;
        for (auto& l : lines)
            n += l.first == LogLevel::Error && l.second.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(SaveFailure, ProgressInMemoryOutlivesFailedSavesAndReachesTheDiskOnceItCan) {
    const std::filesystem::path folder = dataDir / "data";
    std::ofstream(folder) << "a file, not a folder";
    world.SetDataDir(folder.string());

    // The main screen: nothing to read, and the message says why (not "damaged").
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    ASSERT_TRUE(world.LoadSceneNow("Stage0", LoadSceneMode::Additive));
    world.Step(kDt);
    EXPECT_EQ(ErrorsContaining("The data folder " + folder.string() + " is a file, not a folder"), 1)
        << Errors();
    EXPECT_EQ(ErrorsContaining("damaged"), 0) << Errors();
    EXPECT_EQ(SaveKeeper::Find(world), nullptr) << "no save has failed yet";
    gm()->tutorialDone = true;
    gm()->SetDiamond(40);

    // The swipe to play saves, which fails: the player is told on screen, and the stage still starts.
    gm()->StartScene();
    SaveSystem::FinishSaves(world); // the save is over: written off the frame, it is told later
    EXPECT_EQ(ErrorsContaining("Could not save"), 1);
    SaveKeeper* keeper = SaveKeeper::Find(world);
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->notice()->shown());
    EXPECT_NE(keeper->notice()->text().find(folder.string() + ": the data folder is a file, not a folder"),
              std::string::npos)
        << keeper->notice()->text();
    ASSERT_TRUE(StepUntilLoaded("Stage1")) << Errors();
    EXPECT_EQ(gm()->Diamond(), 40) << "the stage started from the old file, not from memory";
    EXPECT_TRUE(gm()->tutorialDone);
    EXPECT_TRUE(keeper->notice()->shown()) << "the card went with the scene";
    keeper->notice()->Close();

    // A win: the advance and the reward cannot be saved either; the card does not come back.
    gm()->SetDiamond(190);
    gm()->AfterClear();
    SaveSystem::FinishSaves(world);
    EXPECT_EQ(ErrorsContaining("Could not save"), 2);
    EXPECT_FALSE(keeper->notice()->shown()) << "the player was told twice";
    EXPECT_EQ(keeper->failedSaves, 2);

    // To the main screen (which saves nothing) and on to the next stage: the progress is the won one.
    gm()->StartMain();
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(gm()->lastOpenedStage, 2);
    EXPECT_EQ(gm()->Diamond(), 190);
    gm()->StartScene();
    ASSERT_TRUE(StepUntilLoaded("Stage2")) << "the won stage would be played again; errors:\n" << Errors();
    EXPECT_EQ(gm()->Diamond(), 190);

    // The folder can be written again: the next save point writes the whole progress.
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    gm()->SaveData();
    SaveSystem::FinishSaves(world);
    EXPECT_FALSE(keeper->unsaved);
    std::optional<game::SaveData> saved = SaveSystem::LoadInfo(world);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->openStage, 2);
    EXPECT_EQ(saved->diamond, 190);
    EXPECT_TRUE(saved->tutorialDone);
    EXPECT_TRUE(
        Logged("Saved to " + folder.string() + "/playInfo.fun again (3 saves had failed in this run)"));
}

} // namespace
