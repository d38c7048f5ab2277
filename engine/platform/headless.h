#pragma once
// Runs a world on a fixed frame time with no window, sound or GPU, and sums the run up in one JSON line.
#include "engine/core/world.h"
#include "engine/platform/options.h"

#include <map>
#include <string>

namespace engine {

struct RunSummary {
    long long frames = 0;
    double seconds = 0; // simulated
    double wallMs = 0;
    long peakRssKb = 0;
    std::vector<std::string> scenes;
    int warnings = 0;
    int errors = 0;
    std::map<std::string, double> extra; // figures the game adds (printed after the others)
};

// The per-application data folder: the option's value, or the platform's preference folder.
std::string ResolveDataDir(const RunOptions& opts);
// Where the content is: the option's value, else next to the binary, else the built-in folder.
std::string ResolveContentDir(const RunOptions& opts, const char* argv0, const std::string& builtIn);

// The summary of a run of frames that moved the run's clock by seconds (in a window as headless).
RunSummary SummariseRun(World& world, long long frames, double seconds, double wallMs);
// Steps the world until the frame or time limit (or until stop() says so).
RunSummary RunHeadless(World& world, const RunOptions& opts, const std::function<bool()>& stop = {});
std::string SummaryJson(const RunSummary& s);
long PeakRssKb();

} // namespace engine
