// Recording a run of the game binary and playing it back: a bot's stage recorded headless replays to
// the same stage line, summary and save bytes; the replay is played by the recording, not by the bot;
// a recording cut off as by a crash replays up to its last whole frame with a warning; a damaged one,
// one made on other content, and a replay that would overwrite a save are refused with a reason.
#include "e2e/game_process.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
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

// A recording written by hand, as the format is documented: a swipe that starts the first stage, two taps
// through the tutorial's pages, then the joystick held down and turned through a route that picks up
// money, buys at a shelf and brings the stack to the player's truck.
std::string HandWrittenRecording() {
    struct Leg {
        int frames;
        float degrees; // the joystick's direction on the screen, counter-clockwise from the right
    };
    const Leg route[] = {{5, 210},  {33, 212}, {52, 65},   {23, 67},   {88, 30},  {69, 276},
                         {89, 295}, {75, 355}, {373, 70},  {108, 243}, {73, 188}, {10, 8},
                         {52, 11},  {116, 62}, {112, 241}, {203, 213}, {123, 227}};
    std::map<int, std::string> touches; // frame -> its touch list
    auto touch = [&](int frame, const char* phase, float x, float y, float dx, float dy, float down) {
        char t[160];
        std::snprintf(t, sizeof t, " touch %s 0 %g %g %g %g 1 %g", phase, x, y, dx, dy, down);
        touches[frame] += t;
    };
    // The main screen: a swipe to the right across the middle.
    for (int i = 0; i <= 6; ++i)
        touch(88 + i,
              i == 0   ? "began"
              : i == 6 ? "ended"
                       : "moved",
              216.0f + 108 * i, 864, i ? 108 : 0, 0, 88 / 60.0f);
    for (int f : {395, 417}) { // the tutorial's pages
        touch(f, "began", 540, 640, 0, 0, f / 60.0f);
        touch(f + 1, "ended", 540, 640, 0, 0, f / 60.0f);
    }
    const float cx = 540, cy = 576, reach = 130; // the joystick's centre and how far the thumb pulls
    int f = 439;
    touch(f++, "began", cx, cy, 0, 0, 439 / 60.0f);
    float px = cx, py = cy;
    for (const Leg& leg : route) {
        const float a = leg.degrees * 3.14159265f / 180;
        const float x = std::round((cx + reach * std::cos(a)) * 10) / 10,
                    y = std::round((cy + reach * std::sin(a)) * 10) / 10;
        for (int i = 0; i < leg.frames; ++i, ++f)
            touch(f, i == 0 ? "moved" : "stationary", x, y, i == 0 ? x - px : 0, i == 0 ? y - py : 0,
                  439 / 60.0f);
        px = x;
        py = y;
    }
    touch(f++, "ended", px, py, 0, 0, 439 / 60.0f);
    std::string text = "haultown recording 1\n"
                       "# written by hand: start stage 1, buy and deliver\n"
                       "arg --seed=3\n"
                       "screen 1080 1920 0\n"
                       "frames\n";
    for (int i = 1; i < f + 300; ++i)
        text += std::to_string(i) + " 0.016666668" + touches[i] + "\n";
    return text + "end\n";
}

TEST_F(Replay, HandWrittenRecordingBuysDeliversAndReplaysTheSameTwice) {
    WriteAll(root_ / "hand.rec", HandWrittenRecording());
    Output first = ReplayOf(root_ / "hand.rec", "hand1");
    Output second = ReplayOf(root_ / "hand.rec", "hand2");
    ASSERT_EQ(first.exit, 0) << first.err;
    ASSERT_EQ(second.exit, 0) << second.err;
    EXPECT_EQ(first.summary, second.summary);
    EXPECT_EQ(first.stages, second.stages);
    EXPECT_EQ(Save("hand1"), Save("hand2"));
    // The touches played: the stage started, the player bought and delivered.
    EXPECT_EQ(first.summary.value("scenes", nlohmann::json()).dump(), "[\"Game\",\"Stage1\"]");
    EXPECT_GT(first.summary.value("truck0_score", 0.0), 0)
        << "the hand-written route no longer brings a load to the player's truck (has stage 1 of seed 3 "
           "changed?): "
        << first.summary.dump();
    EXPECT_NE(first.err.find("does not say which content"), std::string::npos) << first.err;
}

TEST_F(Replay, WindowSessionReplaysHeadlessAndInAWindowToTheSameEnd) {
    // A window without a screen: the frame times are the real ones between frames, uneven. (The GL
    // driver keeps memory to the end, as the window tests allow it.)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanBefore = asan ? asan : "";
    const std::string noLeakCheck = asanBefore + (asanBefore.empty() ? "" : ":") + "detect_leaks=0";
    setenv("ASAN_OPTIONS", noLeakCheck.c_str(), 1);
    const fs::path rec = root_ / "window.rec";
    Output window = RunGame({"--bot", "--frames", "500", "--seed", std::to_string(kSeed), "--data-dir",
                             (root_ / "window").string(), "--record", rec.string()},
                            root_ / "window.err");
    ASSERT_EQ(window.exit, 0) << window.err;
    ASSERT_EQ(window.summary.value("frames", 0), 500) << window.err;
    EXPECT_NE(ReadAll(rec).find("\nscreen 720 1280 "), std::string::npos) << "the window's own screen";

    setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
    Output headless = ReplayOf(rec, "window-headless");
    ASSERT_EQ(headless.exit, 0) << headless.err;
    EXPECT_NE(headless.err.find("the same end as the recording"), std::string::npos) << headless.err;
    EXPECT_EQ(Save("window-headless"), Save("window"));

    setenv("ASAN_OPTIONS", noLeakCheck.c_str(), 1);
    Output again = RunGame({"--replay", rec.string(), "--data-dir", (root_ / "window-again").string()},
                           root_ / "window-again.err");
    setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
    ASSERT_EQ(again.exit, 0) << again.err;
    EXPECT_NE(again.err.find("the same end as the recording"), std::string::npos) << again.err;
    EXPECT_EQ(Save("window-again"), Save("window"));
    EXPECT_EQ(again.summary.value("seconds", 0.0), headless.summary.value("seconds", -1.0));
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
