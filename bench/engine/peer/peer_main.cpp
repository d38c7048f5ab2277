// The peer workload on the engine: reads the layout the peer engine's run dumps, plays its 3 600 physics
// frames and prints one JSON line with the same figures as the peer's (timings in microseconds per frame,
// counts of what happened). bench/peer/compare.sh runs both in turn.
//
//   bench_engine_peer [layout.json]
#include "bench/engine/peer/peer_layout.h"
#include "bench/engine/peer/peer_stage.h"

#include <LinearMath/btScalar.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#ifndef HT_PEER_LAYOUT
// Used when the build does not define a path, and then looked up relative to the working
// directory.
#define HT_PEER_LAYOUT "layout.json"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Wall-clock time, unlike the steady clock used for the durations, so the value can be set against
// timestamps taken by another process.
double EpochMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Takes its own copy to sort, leaving the caller's windows in time order. An even count averages
// the middle two, so 60 windows use the 30th and 31st values; an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size();
    if (m == 0) return 0;
    return m % 2 ? v[m / 2] : (v[m / 2 - 1] + v[m / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const Clock::time_point processStart = Clock::now();
    // Asking for help and passing too many arguments both print the usage and return 2, while a
    // layout that cannot be loaded returns 1.
    if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")))) {
        std::fprintf(stderr, "usage: %s [layout.json]   (default %s)\n", argv[0], HT_PEER_LAYOUT);
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : HT_PEER_LAYOUT;
    peer::Layout layout;
    std::string err;
    if (!peer::LoadLayout(path, layout, err)) {
        std::fprintf(stderr, "bench_engine_peer: %s\n", err.c_str());
        return 1;
    }

    const Clock::time_point buildStart = Clock::now();
    peer::Stage stage(layout);
    const double buildMs = Ms(Clock::now() - buildStart);

    // Time marks at the start of physics frames 1, 61, ... 3601, as the peer takes them.
    std::vector<Clock::time_point> windows;
    Clock::time_point start{}, end{};
    double firstFrameEpochMs = 0, firstFrameTicksMs = 0;
    // Runs one pass more than there are frames. The last pass only takes the closing time mark and
    // leaves before simulating, so 3600 frames are bounded by 61 marks, making 60 windows.
    for (int f = 1; f <= peer::kFrames + 1; ++f) {
        const Clock::time_point t = Clock::now();
        if (f == 1) {
            start = t;
            firstFrameEpochMs = EpochMs();
            // Time from the start of main to the first frame, so it includes reading the layout
            // and building the stage.
            firstFrameTicksMs = Ms(t - processStart);
        }
        if ((f - 1) % peer::kWindow == 0) windows.push_back(t);
        if (f > peer::kFrames) {
            end = t;
            break;
        }
        stage.Frame();
    }

    std::vector<double> perFrame;
    // Each window is the gap between neighbouring marks, divided by its 60 frames. Writing the
    // test as w + 1 avoids the unsigned wrap that size() - 1 would have on an empty list.
    for (size_t w = 0; w + 1 < windows.size(); ++w)
        perFrame.push_back(std::chrono::duration<double, std::micro>(windows[w + 1] - windows[w]).count() /
                           peer::kWindow);
    const double totalUs = std::chrono::duration<double, std::micro>(end - start).count();
    const double frames = peer::kFrames;
    const peer::Counts& c = stage.counts();
    const peer::Split& s = stage.split();
    const double gameplay = s.characters + s.kicks + s.rays + s.spheres;
    // Taken after the last time mark, so walking over the boxes costs the measured run nothing.
    const peer::StageEnd e = stage.End();

    nlohmann::json out;
    out["engine"] = "haultown";
    out["physics_server"] = "Bullet " + std::to_string(btGetVersion());
    out["frames"] = peer::kFrames;
    out["sim_wall_ms"] = totalUs / 1000;
    out["us_per_frame_median_60w"] = Median(perFrame);
    out["us_per_frame_mean"] = totalUs / frames;
    // Dereferencing is valid because the fixed frame count always yields 60 windows.
    out["us_per_frame_min_60w"] = *std::min_element(perFrame.begin(), perFrame.end());
    out["us_per_frame_max_60w"] = *std::max_element(perFrame.begin(), perFrame.end());
    out["gameplay_us_per_frame_mean"] = gameplay / frames;
    out["chars_us_per_frame_mean"] = s.characters / frames;
    out["kick_us_per_frame_mean"] = s.kicks / frames;
    out["rays_us_per_frame_mean"] = s.rays / frames;
    out["spheres_us_per_frame_mean"] = s.spheres / frames;
    out["step_us_per_frame_mean"] = s.physics / frames;
    // What remains of the wall time once the four gameplay parts and the physics step are taken
    // out: the rest of the world's frame plus the loop's own time marks.
    out["rest_us_per_frame_mean"] = (totalUs - gameplay - s.physics) / frames;
    out["trigger_entries"] = c.triggerEntries;
    out["trigger_entries_by_characters"] = c.triggerEntriesByCharacters;
    out["ray_hits"] = c.rayHits;
    // The divisor is at least 1, so a run without ray hits reports 0 instead of dividing by zero.
    out["ray_mean_hit_y"] = c.rayHitYSum / static_cast<double>(std::max(c.rayHits, 1LL));
    out["sphere_results_total"] = c.sphereResults;
    out["sphere_results_max"] = c.sphereMax;
    out["impulses"] = c.impulses;
    out["respawns"] = c.respawns;
    out["boxes_on_stage_end"] = e.boxesOnStage;
    out["boxes_awake_end"] = e.boxesAwake;
    out["char_max_path_dev"] = c.charMaxPathDeviation;
    out["build_ms"] = buildMs;
    out["first_frame_ticks_ms"] = firstFrameTicksMs;
    out["first_frame_epoch_ms"] = firstFrameEpochMs;
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
