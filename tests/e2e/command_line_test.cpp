// The game binary's command line: what it cannot use is refused with the usage line before anything
// runs, and a run with nothing to play (no content, no first scene, a scene that fails to load) says
// why and ends at once with a non-zero exit code.
#include "e2e/game_process.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;
const std::string kGame = HT_GAME_BIN;

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("haultown_cli_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "empty");
        // The game's content without the "Game" scene: the boot scene plays, then the switch fails.
        fs::copy(HT_CONTENT_DIR, root_ / "no-game", fs::copy_options::recursive);
        fs::remove(root_ / "no-game" / "scenes" / "Game.json");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(CommandLine, WhatCannotRunIsRefusedAndNothingToPlayEndsAtOnce) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string says; // in standard error
        bool usage;       // the usage line follows
    };
    const std::string data = (root_ / "data").string();
    const std::string empty = (root_ / "empty").string();
    const std::string noGame = (root_ / "no-game").string();
    const std::vector<Case> cases = {
        {{"--bogus"}, 2, "unknown option --bogus", true},
        {{"--stage", "1"}, 2, "unknown option --stage", true},
        {{"--seeds", "5"}, 2, "unknown option --seeds", true},
        {{"--headless", "--bogus"}, 2, "unknown option --bogus", true},
        {{"--headless", "--stage", "1"}, 2, "unknown option --stage", true},
        {{"--headless", "--seeds", "5"}, 2, "unknown option --seeds", true},
        {{"--headless", "--dt", "1e-9"}, 2, "bad value for --dt", true},
        {{"--headless", "--dt", "1e-300"}, 2, "bad value for --dt", true},
        {{"--headless", "--dt", "2"}, 2, "bad value for --dt", true},
        {{"--headless", "--seconds", "1e300"}, 2, "bad value for --seconds", true},
        {{"--headless", "--frames", "9000000000000"}, 2, "more than a day of game time", true},
        {{"--headless", "--data-dir=", "--bot"}, 2, "--data-dir needs a value", true},
        {{"--headless", "--data-dir", "--bot"}, 2, "--data-dir needs a value, not the option --bot", true},
        {{"--headless", "--bot=yes"}, 2, "--bot takes no value", true},
        {{"--headless", "--stages", "2"}, 2, "it needs --bot", true},
        {{"--headless", "--screenshot", "a.png"}, 2, "--screenshot=a.png needs a window", true},
        {{"--headless", "--content", (root_ / "missing").string()},
         1,
         "the game cannot start: the content folder",
         false},
        {{"--headless", "--bot", "--stages", "2", "--content", empty},
         1,
         "the game cannot start: Scene \"Boot\"",
         false},
        {{"--headless", "--scene", "Nope"}, 1, "the game cannot start: Scene \"Nope\" not loaded", false},
        {{"--headless", "--bot", "--stages", "2", "--content", noGame, "--data-dir", data},
         1,
         "a scene could not be loaded, so the run stopped: Scene \"Game\" not loaded",
         false},
        {{"--headless", "--frames", "3", "--data-dir", data}, 0, "", false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        GameProcess game;
        std::string err;
        std::vector<std::string> args = c.args;
        args.push_back("--quiet");
        ASSERT_TRUE(game.Start(kGame, args, root_ / "stderr.log", err)) << err;
        const std::string out = game.RestOfOutput(std::chrono::seconds(120));
        // "At once": a failed switch stops the run, which never idles through its time limit.
        EXPECT_EQ(game.Wait(std::chrono::seconds(120)), c.exit) << game.Stderr();
        const std::string stderrText = game.Stderr();
        EXPECT_NE(stderrText.find(c.says), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("usage: haultown") != std::string::npos, c.usage) << stderrText;
        if (c.exit == 2) {
            EXPECT_EQ(out, "") << "a refused command line ran";
        }
        if (c.exit == 1 && c.says.find("cannot start") != std::string::npos) {
            EXPECT_EQ(out, "") << "a run with nothing to play played";
        }
    }
}

} // namespace
} // namespace e2e
