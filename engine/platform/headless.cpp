/*
 * Runs a world without a window and reports on the run, and also settles which data and content
 * folders to use. RunHeadless steps the world by the same dt until the run limit is reached, then
 * hands the totals to SummariseRun, which adds the world's scenes and log counts. SummaryJson
 * turns that result into a single line of text.
 */
#include "engine/platform/headless.h"

#include "engine/platform/run_limit.h"

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

namespace engine {

std::string ResolveDataDir(const RunOptions& opts) {
    if (!opts.dataDir.empty()) {
        std::error_code ec;
        // With an error code passed in, a failure to create the folder does not throw, and the
        // path is returned either way.
        std::filesystem::create_directories(opts.dataDir, ec);
        return opts.dataDir;
    }
    if (char* p = SDL_GetPrefPath("HaulTown", "HaulTown")) {
        std::string dir = p;
        SDL_free(p);
        // SDL ends the path with a separator; it is dropped here, so callers add their own.
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir;
    }
    return ".";
}

std::string ResolveContentDir(const RunOptions& opts, const char* argv0, const std::string& builtIn) {
    if (!opts.contentDir.empty()) return opts.contentDir;
    std::error_code ec;
    if (argv0) {
        // A bare program name has no parent path, so this becomes "content" relative to the
        // working directory.
        auto beside = std::filesystem::path(argv0).parent_path() / "content";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return builtIn;
}

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

RunSummary SummariseRun(World& world, long long frames, double seconds, double wallMs) {
    RunSummary s;
    s.frames = frames;
    s.seconds = seconds;
    s.wallMs = wallMs;
    s.peakRssKb = PeakRssKb();
    s.scenes = world.loadedSceneNames();
    s.warnings = world.log().count(LogLevel::Warning);
    s.errors = world.log().count(LogLevel::Error);
    return s;
}

RunSummary RunHeadless(World& world, const RunOptions& opts, const std::function<bool()>& stop) {
    auto start = std::chrono::steady_clock::now();
    const float dt = static_cast<float>(opts.dt);
    // 10 s by default; a run that waits for stages to end may take up to an hour of game time.
    RunLimit limit(opts, opts.dt, opts.stages ? 3600.0 : 10.0);
    if (!limit.Empty())
        while (true) {
            world.Step(dt);
            // The run's length, advertisements included.
            if (limit.Count(world.unscaledDeltaTime(), stop)) break;
        }
    return SummariseRun(
        world, limit.frames(), limit.seconds(),
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

std::string SummaryJson(const RunSummary& s) {
    // The ordered type keeps keys as inserted, which puts the extra figures last; an extra that
    // shares a name with a field above replaces its value in place.
    nlohmann::ordered_json j;
    j["frames"] = s.frames;
    // Rounds to four decimals, so 12.34567 prints as 12.3457.
    j["seconds"] = std::round(s.seconds * 1e4) / 1e4;
    j["wall_ms"] = std::round(s.wallMs * 1000) / 1000;
    j["peak_rss_kb"] = s.peakRssKb;
    j["scenes"] = s.scenes;
    j["warnings"] = s.warnings;
    j["errors"] = s.errors;
    for (auto& [k, v] : s.extra)
        j[k] = v;
    return j.dump();
}

} // namespace engine
