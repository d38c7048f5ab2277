#include "engine/platform/headless.h"

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

namespace engine {

std::string ResolveDataDir(const RunOptions& opts) {
    if (!opts.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opts.dataDir, ec);
        return opts.dataDir;
    }
    if (char* p = SDL_GetPrefPath("HaulTown", "HaulTown")) {
        std::string dir = p;
        SDL_free(p);
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir;
    }
    return ".";
}

std::string ResolveContentDir(const RunOptions& opts, const char* argv0, const std::string& builtIn) {
    if (!opts.contentDir.empty()) return opts.contentDir;
    std::error_code ec;
    if (argv0) {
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

RunSummary RunHeadless(World& world, const RunOptions& opts, const std::function<bool()>& stop) {
    auto start = std::chrono::steady_clock::now();
    RunSummary s;
    const float dt = static_cast<float>(opts.dt);
    long long maxFrames = opts.frames.value_or(-1);
    if (opts.seconds) {
        // Whole frames that fit in the time asked for (with a little slack for rounding).
        long long n = static_cast<long long>(std::floor(*opts.seconds / opts.dt + 1e-6));
        maxFrames = maxFrames < 0 ? n : std::min(maxFrames, n);
    }
    // 10 s by default; a run that waits for stages to end may take up to an hour of game time.
    if (maxFrames < 0)
        maxFrames = static_cast<long long>(std::llround((opts.stages ? 3600.0 : 10.0) / opts.dt));
    double simulated = 0;
    for (long long f = 0; f < maxFrames; ++f) {
        world.Step(dt);
        simulated += world.unscaledDeltaTime(); // the run's length, advertisements included
        s.frames++;
        if (stop && stop()) break;
    }
    s.seconds = simulated;
    s.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    s.peakRssKb = PeakRssKb();
    s.scenes = world.loadedSceneNames();
    s.warnings = world.log().count(LogLevel::Warning);
    s.errors = world.log().count(LogLevel::Error);
    return s;
}

std::string SummaryJson(const RunSummary& s) {
    nlohmann::ordered_json j;
    j["frames"] = s.frames;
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
