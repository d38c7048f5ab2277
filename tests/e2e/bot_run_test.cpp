// The game binary from boot through its first stages with the bot as the player: every stage reaches its
// result and the save file follows it; a process killed between stages picks up where the save left
// off; one seed replays one run.
#include "e2e/bot_run.h"
#include "e2e/game_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

const std::string kGame = HT_GAME_BIN;
// The player's character object in the Game scene: the winner's name when the player wins.
const std::string kPlayer = "Player";
// Wall time for one stage line: a stage is about a minute of game time, which even a sanitizer build on
// a busy machine plays in well under this.
constexpr std::chrono::seconds kLineTimeout{240};
constexpr int kSeed = 3;

class BotRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("haultown_e2e_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        data_ = root_ / "data";
    }
    void TearDown() override {
        if (HasFailure())
            std::printf("kept %s for a look\n", root_.c_str());
        else
            std::filesystem::remove_all(root_);
    }

    // The next stage line of a run, read and checked; a test that gets none fails with the run's errors.
    StageLine NextStage(GameProcess& game, const char* what) {
        std::optional<std::string> line = game.NextLine(kLineTimeout);
        if (!line) {
            const int rc = game.Wait(std::chrono::seconds(1));
            ADD_FAILURE() << "no stage line from " << what << " ("
                          << (rc < 0 ? std::string("no exit status") : "exit status " + std::to_string(rc))
                          << "); standard error:\n"
                          << game.Stderr();
            return {};
        }
        std::printf("%s: %s\n", what, line->c_str());
        std::string err;
        std::optional<StageLine> s = ParseStageLine(*line, err);
        if (!s) {
            ADD_FAILURE() << err;
            return {};
        }
        return *s;
    }

    SavedProgress Saved() {
        std::string err;
        std::optional<SavedProgress> p = DumpSave(kGame, data_, err);
        if (!p) ADD_FAILURE() << err;
        return p.value_or(SavedProgress{});
    }

    std::filesystem::path root_, data_;
};

// A settled stage line: a winner, and the diamonds it paid on top of what the player had before.
void ExpectSettled(const StageLine& s, int diamondsBefore) {
    EXPECT_GE(s.stage, 1);
    EXPECT_FALSE(s.winner.empty());
    EXPECT_EQ(s.playerWon, s.winner == kPlayer) << "the winner's name and player_won disagree";
    EXPECT_GT(s.seconds, 0);
    EXPECT_GE(s.delivered, 0);
    ASSERT_GE(s.diamonds, 0) << "the diamonds were never settled";
    // The winner's truck is the one at the goal; a truck's score comes in loads.
    ASSERT_EQ(s.rivalDelivered.size(), 3u);
    const int bestRival = *std::max_element(s.rivalDelivered.begin(), s.rivalDelivered.end());
    EXPECT_GE(s.playerWon ? s.delivered : bestRival, s.goal) << "the winner's truck is short of the goal";
    EXPECT_EQ(s.delivered > 0, s.deliveries > 0);
    for (size_t i = 0; i < s.rivalDelivered.size(); ++i) {
        EXPECT_EQ(s.rivalDelivered[i] > 0, s.rivalDeliveries[i] > 0) << "rival " << i;
        EXPECT_FALSE(s.rivalKinds[i].empty()) << "rival " << i;
    }
    const int paid = s.diamonds - diamondsBefore;
    if (s.playerWon) {
        // The truck's score above the goal plus 100: never below 100, never above what the player delivered
        // plus 100.
        EXPECT_GE(paid, 100);
        EXPECT_LE(paid, s.delivered + 100);
    } else {
        EXPECT_EQ(paid, 0) << "a lost stage pays nothing";
    }
}

// The save written once a stage's result is settled: the stage to play next (the following one after a
// win, the same one again after a defeat) and the balance the stage line tells.
void ExpectSavedAfter(const StageLine& s, const SavedProgress& saved) {
    EXPECT_EQ(saved.openStage, s.playerWon ? s.stage + 1 : s.stage);
    EXPECT_EQ(saved.diamond, s.diamonds);
    EXPECT_TRUE(saved.tutorialDone) << "the first stage's tutorial was shown but not saved as done";
}

TEST_F(BotRun, EachOfTheFirstThreeStagesSettlesAndIsSaved) {
    // A lost stage is played again: the bot gets a few tries before the third stage counts as out of reach.
    constexpr int kMaxLines = 8;
    GameProcess game;
    std::string err;
    ASSERT_TRUE(game.Start(kGame, BotArgs(kSeed, kMaxLines + 1, data_), root_ / "stderr.log", err)) << err;
    int expectedStage = 1, diamonds = 0, lines = 0;
    bool thirdPlayed = false;
    while (!thirdPlayed) {
        ASSERT_LT(lines, kMaxLines) << "the bot did not get through the first three stages";
        StageLine s = NextStage(game, "the run");
        ASSERT_FALSE(HasFailure());
        // Holds the game still while its save is read: the next save comes with the next stage's start.
        ASSERT_TRUE(game.Pause()) << "the game ended after a stage line; standard error:\n" << game.Stderr();
        SCOPED_TRACE("stage line " + std::to_string(++lines) + ": stage " + std::to_string(s.stage));
        EXPECT_EQ(s.stage, expectedStage) << "not the stage the save named";
        ExpectSettled(s, diamonds);
        const SavedProgress saved = Saved();
        ExpectSavedAfter(s, saved);
        ASSERT_FALSE(HasFailure());
        thirdPlayed = s.stage == 3;
        expectedStage = saved.openStage;
        diamonds = s.diamonds;
        ASSERT_TRUE(game.Resume());
    }
}

TEST_F(BotRun, AKillBetweenStagesResumesAtTheSavedStage) {
    // The first run is killed right after the first stage the bot wins is settled, so that the save holds
    // what a fresh start would not: a later stage and a balance above zero.
    constexpr int kMaxLines = 6;
    GameProcess first;
    std::string err;
    ASSERT_TRUE(first.Start(kGame, BotArgs(kSeed, kMaxLines + 1, data_), root_ / "first.log", err)) << err;
    StageLine won;
    for (int lines = 0; !won.playerWon; ++lines) {
        ASSERT_LT(lines, kMaxLines) << "the bot won none of its first stages";
        won = NextStage(first, "the first run");
        ASSERT_FALSE(HasFailure());
    }
    first.Kill();
    const SavedProgress atKill = Saved();
    ExpectSavedAfter(won, atKill);
    ASSERT_FALSE(HasFailure());

    GameProcess second;
    ASSERT_TRUE(second.Start(kGame, BotArgs(kSeed, 2, data_), root_ / "second.log", err)) << err;
    const StageLine next = NextStage(second, "the run after the kill");
    second.Kill();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(next.stage, atKill.openStage) << "the run after the kill did not start at the saved stage";
    ExpectSettled(next, atKill.diamond);
    ExpectSavedAfter(next, Saved());
    // Saves are written aside and renamed over the old file: two kills leave neither a half-written file
    // nor a save the game had to move aside as damaged.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(data_))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"playInfo.fun"});
}

TEST_F(BotRun, TheSameSeedReplaysTheSameStageForEachProfile) {
    // Two runs side by side, each to its end: the stage line and the summary's simulated figures match.
    // A run waits for its last stage's result to settle before it stops. The default profile is the
    // strong one; the new person's own dice come from the seed too.
    for (const std::string profile : {"", "new-person"}) {
        SCOPED_TRACE("profile \"" + profile + "\"");
        const std::string named = profile.empty() ? "strong" : profile;
        GameProcess a, b;
        std::string err;
        const std::filesystem::path dirA = root_ / (named + "-a"), dirB = root_ / (named + "-b");
        ASSERT_TRUE(a.Start(kGame, BotArgs(kSeed, 1, dirA, profile), root_ / (named + "-a.log"), err)) << err;
        ASSERT_TRUE(b.Start(kGame, BotArgs(kSeed, 1, dirB, profile), root_ / (named + "-b.log"), err)) << err;
        nlohmann::json summary[2];
        StageLine stage[2];
        GameProcess* runs[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "run a" : "run b");
            GameProcess& g = *runs[i];
            stage[i] = NextStage(g, "a one-stage run");
            std::optional<std::string> last = g.NextLine(kLineTimeout);
            ASSERT_TRUE(last) << "no summary; standard error:\n" << g.Stderr();
            EXPECT_EQ(g.RestOfOutput(kLineTimeout), "") << "output after the summary";
            EXPECT_EQ(g.Wait(std::chrono::seconds(60)), 0) << g.Stderr();
            summary[i] = nlohmann::json::parse(*last, nullptr, false);
            ASSERT_TRUE(summary[i].is_object()) << *last;
            EXPECT_EQ(summary[i].value("stages_ended", -1.0), 1.0) << *last;
            EXPECT_EQ(stage[i].stage, 1);
            EXPECT_EQ(stage[i].profile, named);
            ExpectSettled(stage[i], 0);
            EXPECT_EQ(summary[i].value("diamonds", -1.0), stage[i].diamonds) << *last;
            // Wall time and memory are the machine's, not the game's.
            summary[i].erase("wall_ms");
            summary[i].erase("peak_rss_kb");
        }
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(stage[0].winner, stage[1].winner);
        EXPECT_EQ(stage[0].playerWon, stage[1].playerWon);
        EXPECT_EQ(stage[0].seconds, stage[1].seconds);
        EXPECT_EQ(stage[0].delivered, stage[1].delivered);
        EXPECT_EQ(stage[0].rivalDelivered, stage[1].rivalDelivered);
        EXPECT_EQ(summary[0], summary[1]);
    }
}

TEST_F(BotRun, AnUnknownBotProfileIsRefused) {
    GameProcess game;
    std::string err;
    ASSERT_TRUE(game.Start(kGame, BotArgs(kSeed, 1, data_, "expert"), root_ / "refused.log", err)) << err;
    EXPECT_EQ(game.RestOfOutput(kLineTimeout), "") << "a refused run printed a result";
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), 2);
    const std::string said = game.Stderr();
    EXPECT_NE(said.find("expert"), std::string::npos) << said;
    EXPECT_NE(said.find("new-person"), std::string::npos)
        << "the message does not name the profiles: " << said;
}

} // namespace
} // namespace e2e
