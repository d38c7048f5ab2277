// The game in a window (SDL's offscreen driver: a real GL context with no screen) stops where its options
// say, as a headless run does, and prints the same kind of summary line: --frames, --seconds with --dt,
// and --stages with the bot.
#include "e2e/game_process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;
const std::string kGame = HT_GAME_BIN;
// Generous: a window run under the sanitizers draws each frame in software.
constexpr std::chrono::seconds kRunTimeout{240};

TEST(WindowRun, EndsWhereItsOptionsSay) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Mesa's drivers are unloaded before the leak check runs, so their allocations cannot be told from
    // ours: a window run checks memory errors but not leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const fs::path root = fs::temp_directory_path() / ("haultown_window_run_" + std::to_string(getpid()));
    fs::remove_all(root);
    struct Case {
        std::vector<std::string> args;
        long long frames; // in the summary; -1: not checked
        double seconds;   // of the run's clock in the summary; -1: not checked
        int stages;       // stage lines before the summary
    };
    const std::vector<Case> cases = {
        {{"--frames", "1"}, 1, -1, 0},
        {{"--seconds", "0.5", "--dt", "1/10"}, 5, 0.5, 0},
        {{"--frames", "4", "--seconds", "2", "--dt", "1/20"}, 4, 0.2, 0},
        // A stage played whole at a tenth of a second a frame: a few hundred frames.
        {{"--bot", "--stages", "1", "--dt", "1/10"}, -1, -1, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = c.args;
        const fs::path data = root / std::to_string(i);
        args.insert(args.end(), {"--quiet", "--data-dir", data.string()});
        fs::create_directories(data);
        std::string err;
        std::optional<std::string> out = RunToEnd(kGame, args, root / "stderr.log", kRunTimeout, err);
        ASSERT_TRUE(out) << err;
        std::vector<nlohmann::json> lines;
        size_t from = 0;
        while (from < out->size()) {
            size_t end = out->find('\n', from);
            if (end == std::string::npos) end = out->size();
            if (end > from)
                lines.push_back(nlohmann::json::parse(out->substr(from, end - from), nullptr, false));
            from = end + 1;
        }
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.stages + 1)) << *out;
        const nlohmann::json& summary = lines.back();
        ASSERT_TRUE(summary.is_object()) << *out;
        if (c.frames >= 0) {
            EXPECT_EQ(summary.value("frames", -1LL), c.frames) << *out;
        }
        if (c.seconds >= 0) {
            EXPECT_NEAR(summary.value("seconds", -1.0), c.seconds, 1e-3) << *out;
        }
        EXPECT_LE(summary.value("errors", -1), 1) << "only the missing save file of a fresh start: " << *out;
        if (c.stages > 0) {
            EXPECT_EQ(summary.value("stages_ended", -1.0), c.stages) << *out;
            EXPECT_TRUE(lines.front().contains("winner")) << *out;
        }
    }
    fs::remove_all(root);
}

} // namespace
} // namespace e2e
