// A bot run whose data folder cannot be written (a file stands in its place): the stage lines tell the
// progress the run really made, the next stage follows the won one instead of replaying it, and the run
// does not end as if all were well. Once the folder can be written again, the next save point writes
// that progress, and the next run goes on from it.
#include "e2e/bot_run.h"
#include "e2e/game_process.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
const std::string kGame = HT_GAME_BIN;
constexpr std::chrono::seconds kLineTimeout{240};
// A seed whose bot wins the first stage (as the other bot runs find) with the notice card up.
constexpr int kSeed = 5;
constexpr int kExitUnsaved = 3;

class UnsavedRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("haultown_unsaved_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        data_ = root_ / "data";
        std::ofstream(data_) << "a file where the data folder should be";
    }
    void TearDown() override {
        if (HasFailure())
            std::printf("kept %s for a look\n", root_.c_str());
        else
            fs::remove_all(root_);
    }
    StageLine Next(GameProcess& game) {
        std::optional<std::string> line = game.NextLine(kLineTimeout);
        if (!line) {
            ADD_FAILURE() << "no stage line; standard error:\n" << game.Stderr();
            return {};
        }
        std::printf("%s\n", line->c_str());
        std::string err;
        std::optional<StageLine> s = ParseStageLine(*line, err);
        if (!s) ADD_FAILURE() << err;
        return s.value_or(StageLine{});
    }
    fs::path root_, data_;
};

// The first stage won and the second played, with every save failing: the lines and the summary tell
// the true progress, and the exit code says it was not saved.
TEST_F(UnsavedRun, AllSavesFailTheLinesTellTheTruthAndTheRunSaysSo) {
    GameProcess game;
    std::string err;
    ASSERT_TRUE(game.Start(kGame, BotArgs(kSeed, 2, data_), root_ / "stderr.log", err)) << err;
    const StageLine first = Next(game);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(first.stage, 1);
    ASSERT_TRUE(first.playerWon) << "the seed's bot no longer wins the first stage; pick another seed";
    EXPECT_GE(first.diamonds, 100) << "the won reward is missing from the line";
    const StageLine second = Next(game);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(second.stage, 2) << "the won stage was played again from the old save";
    EXPECT_GE(second.diamonds, first.diamonds) << "the first stage's reward was lost";
    std::optional<std::string> summaryLine = game.NextLine(kLineTimeout);
    ASSERT_TRUE(summaryLine) << game.Stderr();
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), kExitUnsaved) << game.Stderr();
    const nlohmann::json summary = nlohmann::json::parse(*summaryLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << *summaryLine;
    EXPECT_EQ(summary.value("diamonds", -1.0), second.diamonds);
    EXPECT_EQ(summary.value("progress_unsaved", 0.0), 1.0);
    EXPECT_GE(summary.value("saves_failed", 0.0), 2.0);
    const std::string stderrText = game.Stderr();
    EXPECT_NE(stderrText.find("Could not save to " + (data_ / "playInfo.fun").string()), std::string::npos)
        << stderrText;
    EXPECT_NE(stderrText.find("is a file, not a folder"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("the progress of this run could not be saved"), std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("damaged"), std::string::npos) << stderrText;
    EXPECT_TRUE(fs::is_regular_file(data_)) << "the file in the folder's place was replaced";
}

// The folder is mended while the run is held after its first stage: the next save point writes the
// progress kept in memory, and a new run starts from the stage after the won one.
TEST_F(UnsavedRun, OnceTheFolderCanBeWrittenTheNextSaveKeepsTheWonProgress) {
    GameProcess game;
    std::string err;
    ASSERT_TRUE(game.Start(kGame, BotArgs(kSeed, 2, data_), root_ / "first.log", err)) << err;
    const StageLine first = Next(game);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(first.playerWon) << "the seed's bot no longer wins the first stage; pick another seed";
    ASSERT_TRUE(game.Pause()) << game.Stderr();
    fs::remove(data_);
    fs::create_directory(data_);
    ASSERT_TRUE(game.Resume());
    const StageLine second = Next(game);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(second.stage, 2);
    game.RestOfOutput(kLineTimeout);
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), 0) << "the last save reached the disk; " << game.Stderr();
    std::optional<SavedProgress> saved = DumpSave(kGame, data_, err);
    ASSERT_TRUE(saved) << err;
    EXPECT_EQ(saved->openStage, second.playerWon ? 3 : 2);
    EXPECT_EQ(saved->diamond, second.diamonds);
    EXPECT_TRUE(saved->tutorialDone);

    GameProcess next;
    ASSERT_TRUE(next.Start(kGame, BotArgs(kSeed, 1, data_), root_ / "next.log", err)) << err;
    const StageLine resumed = Next(next);
    next.Kill();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(resumed.stage, saved->openStage) << "the next run did not go on from the won progress";
}

} // namespace
} // namespace e2e
