#pragma once
// Command-line options of the game binary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RunOptions {
    bool headless = false;
    std::optional<long long> frames; // stop after this many frames
    std::optional<double> seconds;   // or after this much game time
    double dt = 1.0 / 60.0;          // fixed frame time of the headless run
    bool dtGiven = false;            // --dt was given: a window steps it too
    uint64_t seed = 1;
    std::string dataDir;    // empty: the platform's per-application folder
    std::string contentDir; // empty: the built-in content folder
    std::string scene;      // first scene; empty: the boot scene
    bool bot = false;
    std::string botProfile;    // how the bot plays (the game knows the names); empty: its default
    std::optional<int> stages; // stop once this many stages are over (bot runs)
    bool quiet = false;        // no information lines on standard error
    std::string ads;           // settings of the simulated advertising platform (see AdSettings)
    bool help = false;
    std::string record; // write the run to this recording as it goes
    std::string replay; // play this recording back (the run's options come from it)
    // The options that shape the run, each as "--name" or "--name=value": what a recording keeps (not
    // where the run keeps its files, whether it has a window, what it logs, nor the recording itself).
    std::vector<std::string> playArgs;
    std::vector<std::string> extra; // options of later facilities, passed through
};

// The longest run the options may ask for, in seconds of game time (a day), and the range of frame
// times the game plays well at (10 to 1000 frames a second).
inline constexpr double kMaxRunSeconds = 86400;
inline constexpr double kMinFrameSeconds = 1.0 / 1000;
inline constexpr double kMaxFrameSeconds = 1.0 / 10;

// Parses argv; false with err set on a malformed, unknown or out-of-range option.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& out, std::string& err);
std::string RunOptionsHelp();

// The options of a replay: those the recording keeps (RunOptions::playArgs), and from the replay's own
// command line where it runs (window or headless, the data and content folders, quiet, the shell's
// options); false with err when the recorded ones do not parse.
bool ReplayOptions(const std::vector<std::string>& recordedArgs, const RunOptions& replay, RunOptions& out,
                   std::string& err);

} // namespace engine
