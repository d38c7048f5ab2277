// Recording a run of the game binary and playing it back: a bot's stage recorded headless replays to
// the same stage line, summary and save bytes; the replay is played by the recording, not by the bot;
// a recording cut off as by a crash replays up to its last whole frame with a warning; a damaged one,
// one made on other content, and a replay that would overwrite a save are refused with a reason.
#include "e2e/game_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;
const std::string kGame = HT_GAME_BIN;
// Wall time for one run: a stage is about a minute of game time, which even a sanitizer build on a busy
// machine plays in well under this.
constexpr std::chrono::minutes kRunTimeout{8};
constexpr int kSeed = 3;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// A run's output: its lines, the summary's figures that do not depend on the machine.
struct Output {
    int exit = -1;
    std::vector<std::string> stages;
    nlohmann::json summary;
    std::string err;
};

Output RunGame(const std::vector<std::string>& args, const fs::path& errFile) {
    Output o;
    GameProcess p;
    std::string why;
    if (!p.Start(kGame, args, errFile, why)) {
        ADD_FAILURE() << why;
        return o;
    }
    std::vector<std::string> lines = Lines(p.RestOfOutput(kRunTimeout));
    o.exit = p.Wait(std::chrono::seconds(30));
    o.err = p.Stderr();
    if (!lines.empty()) {
        o.summary = nlohmann::json::parse(lines.back(), nullptr, false);
        lines.pop_back();
        if (o.summary.is_object())
            for (const char* k : {"wall_ms", "peak_rss_kb"})
                o.summary.erase(k);
    }
    o.stages = lines;
    return o;
}

// One bot stage, recorded once for all the tests.
class Replay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("haultown_replay_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        recording_ = root_ / "stage.rec";
        recorded_ = RunGame({"--headless", "--bot", "--stages", "1", "--seconds", "600", "--seed",
                             std::to_string(kSeed), "--data-dir", (root_ / "recorded").string(), "--record",
                             recording_.string(), "--quiet"},
                            root_ / "record.err");
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    void SetUp() override {
        ASSERT_EQ(recorded_.exit, 0) << recorded_.err;
        ASSERT_EQ(recorded_.stages.size(), 1u) << "the recorded bot run tells one stage";
    }
    // A replay into a new data folder of its own.
    Output ReplayOf(const fs::path& recording, const std::string& name, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--replay", recording.string(), "--headless", "--data-dir",
                                      (root_ / name).string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunGame(args, root_ / (name + ".err"));
    }
    static std::string Save(const std::string& folder) { return ReadAll(root_ / folder / "playInfo.fun"); }

    static fs::path root_, recording_;
    static Output recorded_;
};
fs::path Replay::root_, Replay::recording_;
Output Replay::recorded_;

TEST_F(Replay, BotStageReplaysToTheSameStageLineSummaryAndSaveBytes) {
    Output replayed = ReplayOf(recording_, "replayed");
    ASSERT_EQ(replayed.exit, 0) << replayed.err;
    EXPECT_EQ(replayed.stages, recorded_.stages);
    EXPECT_EQ(replayed.summary, recorded_.summary);
    const std::string saved = Save("recorded");
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(Save("replayed"), saved) << "the replay's save file differs from the recorded run's";
    EXPECT_NE(replayed.err.find("the same end as the recording"), std::string::npos) << replayed.err;
}

TEST_F(Replay, TheRecordingPlaysNotTheBot) {
    // The same recording with the player's touches gone from frame 600 on: the bot still runs in the
    // replay (to tell the stage) but its fingers reach nothing, so the stage goes another way.
    std::vector<std::string> lines = Lines(ReadAll(recording_));
    for (std::string& l : lines)
        if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])) && std::stol(l) >= 600)
            if (size_t t = l.find(" touch "); t != std::string::npos) l.erase(t);
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    WriteAll(root_ / "untouched.rec", text);
    Output replayed = ReplayOf(root_ / "untouched.rec", "untouched");
    EXPECT_EQ(replayed.exit, 4) << replayed.err;
    EXPECT_NE(replayed.err.find("went another way"), std::string::npos) << replayed.err;
}

TEST_F(Replay, CutOffAsByACrashReplaysUpToItsLastWholeFrameWithAWarning) {
    const std::string text = ReadAll(recording_);
    // Halfway into a frame line, as a crash leaves it.
    size_t cut = text.find("\n1000 ");
    ASSERT_NE(cut, std::string::npos);
    cut += 4;
    WriteAll(root_ / "cut.rec", text.substr(0, cut));
    Output replayed = ReplayOf(root_ / "cut.rec", "cut");
    ASSERT_EQ(replayed.exit, 0) << replayed.err;
    EXPECT_NE(replayed.err.find("cut short"), std::string::npos) << replayed.err;
    EXPECT_NE(replayed.err.find("last whole frame, 999"), std::string::npos) << replayed.err;
    EXPECT_EQ(replayed.summary.value("frames", -1), 999);
    EXPECT_GE(replayed.summary.value("warnings", 0), 1);
}

TEST_F(Replay, DamagedRecordingIsRefusedWithTheFrameWhereItBroke) {
    std::string text = ReadAll(recording_);
    const size_t at = text.find("\n700 ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 5, 1, "x"); // the frame time of frame 700
    WriteAll(root_ / "damaged.rec", text);
    Output replayed = ReplayOf(root_ / "damaged.rec", "damaged");
    EXPECT_EQ(replayed.exit, 1) << replayed.err;
    EXPECT_NE(replayed.err.find("(frame 700): the frame time"), std::string::npos) << replayed.err;
    EXPECT_TRUE(replayed.summary.is_null()) << "a refused recording plays no frame";
}

TEST_F(Replay, OtherContentIsRefused) {
    const fs::path content = root_ / "content";
    fs::copy(HT_CONTENT_DIR, content, fs::copy_options::recursive);
    std::ofstream(content / "project.json", std::ios::app) << "\n";
    Output replayed = ReplayOf(recording_, "other-content", {"--content", content.string()});
    EXPECT_EQ(replayed.exit, 1) << replayed.err;
    EXPECT_NE(replayed.err.find("made on other content"), std::string::npos) << replayed.err;
    EXPECT_TRUE(replayed.summary.is_null());
    // The very same files elsewhere are the same content.
    fs::remove_all(content);
    fs::copy(HT_CONTENT_DIR, content, fs::copy_options::recursive);
    Output same = ReplayOf(recording_, "same-content", {"--content", content.string()});
    EXPECT_EQ(same.exit, 0) << same.err;
}

TEST_F(Replay, NeverOverwritesAFolderThatHoldsFiles) {
    fs::create_directories(root_ / "progress");
    WriteAll(root_ / "progress" / "playInfo.fun", "the player's progress");
    Output replayed = ReplayOf(recording_, "progress");
    EXPECT_EQ(replayed.exit, 1) << replayed.err;
    EXPECT_NE(replayed.err.find("not empty"), std::string::npos) << replayed.err;
    EXPECT_EQ(Save("progress"), "the player's progress");
}

TEST_F(Replay, OptionsTheRecordingHoldsAreRefusedBesideIt) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string rec = recording_.string();
    const Case cases[] = {
        {{"--replay", rec, "--headless", "--seed", "4"}, "--seed does not go with --replay"},
        {{"--headless", "--bot", "--replay", rec}, "--bot does not go with --replay"},
        {{"--replay", rec, "--headless", "--ads=fill=never"}, "--ads does not go with --replay"},
        {{"--replay", rec, "--headless", "--record", rec}, "--record and --replay do not go together"},
        {{"--headless", "--replay"}, "--replay needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Output o = RunGame(c.args, root_ / "options.err");
        EXPECT_EQ(o.exit, 2);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

} // namespace
} // namespace e2e
