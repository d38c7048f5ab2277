// A bot run whose data folder cannot be written (a file stands in its place): the stage lines tell the
// progress the run really made, the next stage follows the won one instead of replaying it, and the run
// does not end as if all were well. Once the folder can be written again, the next save point writes
// that progress, and the next run goes on from it.
#include "e2e/bot_run.h"
#include "e2e/game_process.h"

#include <algorithm>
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
constexpr int kSeed = 3;
// Stages a run plays: enough for the bot to win one (it wins most early stages).
constexpr int kStages = 4;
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

// Every save fails: after a win the next line is the next stage (not the won one again) and no line
// loses diamonds; the summary tells the true progress, and the exit code says it was not saved.
TEST_F(UnsavedRun, AllSavesFailTheLinesTellTheTruthAndTheRunSaysSo) {
    GameProcess game;
    std::string err;
    ASSERT_TRUE(game.Start(kGame, BotArgs(kSeed, kStages, data_), root_ / "stderr.log", err)) << err;
    StageLine last;
    int wins = 0, expected = 1;
    for (int i = 0; i < kStages; ++i) {
        const StageLine s = Next(game);
        ASSERT_FALSE(HasFailure());
        SCOPED_TRACE("stage line " + std::to_string(i + 1));
        EXPECT_EQ(s.stage, expected) << "the stage after a win is the next one, after a defeat the same";
        EXPECT_GE(s.diamonds, std::max(last.diamonds, 0)) << "diamonds were lost";
        if (s.playerWon) {
            EXPECT_GE(s.diamonds - std::max(last.diamonds, 0), 100) << "the reward is missing";
        }
        wins += s.playerWon;
        expected = s.playerWon ? s.stage + 1 : s.stage;
        last = s;
    }
    ASSERT_GT(wins, 0) << "the bot won none of its stages, so nothing was there to lose";
    std::optional<std::string> summaryLine = game.NextLine(kLineTimeout);
    ASSERT_TRUE(summaryLine) << game.Stderr();
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), kExitUnsaved) << game.Stderr();
    const nlohmann::json summary = nlohmann::json::parse(*summaryLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << *summaryLine;
    EXPECT_EQ(summary.value("diamonds", -1.0), last.diamonds);
    EXPECT_EQ(summary.value("next_stage", -1.0), expected);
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

// A run cut off a few frames after its first save, which fails: a failed save is told some frames after
// it, but the run's end does not leave that to frames it will not play. The summary and the exit code
// say the progress was not saved.
TEST_F(UnsavedRun, ARunCutJustAfterAFailedSaveStillSaysSo) {
    // The bot's swipe on the main screen is the run's first save, at about frame 94 of seed 3.
    constexpr int kFrames = 100;
    auto args = [](const fs::path& data) {
        return std::vector<std::string>{"--headless",          "--bot",       "--seed",
                                        std::to_string(kSeed), "--frames",    std::to_string(kFrames),
                                        "--data-dir",          data.string(), "--quiet"};
    };
    // The same run with a folder that can be written: a save was made in those frames.
    const fs::path writable = root_ / "writable";
    fs::create_directory(writable);
    std::string err;
    ASSERT_TRUE(RunToEnd(kGame, args(writable), root_ / "writable.log", kLineTimeout, err)) << err;
    ASSERT_TRUE(DumpSave(kGame, writable, err)) << "no save in the first " << kFrames << " frames: " << err;

    GameProcess game;
    ASSERT_TRUE(game.Start(kGame, args(data_), root_ / "stderr.log", err)) << err;
    std::optional<std::string> summaryLine = game.NextLine(kLineTimeout);
    ASSERT_TRUE(summaryLine) << game.Stderr();
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), kExitUnsaved) << game.Stderr();
    const nlohmann::json summary = nlohmann::json::parse(*summaryLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << *summaryLine;
    EXPECT_EQ(summary.value("frames", 0.0), kFrames);
    EXPECT_EQ(summary.value("saves_failed", 0.0), 1.0);
    EXPECT_EQ(summary.value("progress_unsaved", 0.0), 1.0);
    EXPECT_NE(game.Stderr().find("the progress of this run could not be saved"), std::string::npos)
        << game.Stderr();
}

// The folder is mended while the run is held after its first win: the next save point writes the
// progress kept in memory, and a new run starts from it.
TEST_F(UnsavedRun, OnceTheFolderCanBeWrittenTheNextSaveKeepsTheWonProgress) {
    GameProcess game;
    std::string err;
    ASSERT_TRUE(game.Start(kGame, BotArgs(kSeed, kStages, data_), root_ / "first.log", err)) << err;
    StageLine won;
    for (int i = 0; !won.playerWon; ++i) {
        ASSERT_LT(i, kStages - 1) << "the bot won none of its first stages";
        won = Next(game);
        ASSERT_FALSE(HasFailure());
    }
    ASSERT_TRUE(game.Pause()) << game.Stderr();
    fs::remove(data_);
    fs::create_directory(data_);
    ASSERT_TRUE(game.Resume());
    // The next stage starts with a save (the skip), and its result is saved once settled.
    const StageLine next = Next(game);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(next.stage, won.stage + 1) << "the won stage was played again";
    ASSERT_TRUE(game.Pause()) << game.Stderr();
    std::optional<SavedProgress> saved = DumpSave(kGame, data_, err);
    game.Kill();
    ASSERT_TRUE(saved) << err;
    EXPECT_EQ(saved->openStage, next.playerWon ? next.stage + 1 : next.stage);
    EXPECT_EQ(saved->diamond, next.diamonds);
    EXPECT_TRUE(saved->tutorialDone);

    GameProcess again;
    ASSERT_TRUE(again.Start(kGame, BotArgs(kSeed, 1, data_), root_ / "next.log", err)) << err;
    const StageLine resumed = Next(again);
    again.Kill();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(resumed.stage, saved->openStage) << "the next run did not go on from the won progress";
}

} // namespace
} // namespace e2e
