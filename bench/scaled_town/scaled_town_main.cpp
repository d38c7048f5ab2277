// How the game's cost grows with the town: stage 10's map tiled 1x, 2x, 4x and 8x (pedestrians scaled
// alike), each played headless by the bot from boot to the stage's result screen in a process of its own,
// several times over. Prints, per scale, the medians of the play frames' wall time (p50, p99), the
// stage-load hitch (the longest frame from the main screen to the first frame of play: the scenes' load and
// the stage's set-up), the frame that opens the result screen (it saves the won progress), peak memory
// and the speed against real time, each with its growth against 1x.
//
//   bench_scaled_town [--scales 1,2,4,8] [--runs N] [--seed N] [--stage N] [--from CONTENT]
//                     [--versus OTHER_BINARY [--versus-from CONTENT]] [--write-content DIR]
//
// --from names the content folder to tile (default: the source tree's). --versus runs another build of
// this program (a baseline) interleaved with this one, scale by scale and run by run, on the content of
// --versus-from (default: the same) tiled by that build itself, and adds its figures and the ratio to it.
// --write-content only writes the scaled content folders (DIR/x1, DIR/x2, ...), for `haultown --content
// DIR/x8`.
//
// To profile the play frames of one scale: write its content, then run a child under perf, e.g.
//   mkfifo /tmp/ctl; perf record -D -1 --control=fifo:/tmp/ctl --call-graph dwarf -- \
//     bench_scaled_town --child 1 --content DIR/x1 --child-runs 40 --perf-control /tmp/ctl
#include "bench/game/stage_run.h"
#include "bench/scaled_town/town_tiling.h"
#include "engine/platform/headless.h"
#include "game/characters/character_stats.h"
#include "game/session.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef HT_CONTENT_DIR
#define HT_CONTENT_DIR "content"
#endif

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
constexpr long long kFrameLimit = 60 * 60 * 60; // an hour of game time

// One run in this process: boot, the main screen, the stage and its result screen. Prints one JSON line.
// perfControl (optional): a perf control fifo (`perf record -D -1 --control=fifo:FIFO`), told "enable" when
// the game enters Play and "disable" when it leaves, so that a profile holds the play frames only.
int RunChild(int scale, int stage, const std::string& content, uint64_t seed, FILE* perfControl) {
    const fs::path data = fs::temp_directory_path() /
                          ("haultown-town-data-" + std::to_string(getpid()) + "-" + std::to_string(scale));
    std::string err;
    if (!bench::PrepareDataDir(data, stage, err)) {
        std::fprintf(stderr, "bench_scaled_town: %s\n", err.c_str());
        return 1;
    }
    auto session = bench::BotSession(data, err, seed, content);
    if (!session) {
        std::fprintf(stderr, "bench_scaled_town: %s\n", err.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!session->LoadFirstScene()) {
        std::fprintf(stderr, "bench_scaled_town: %s\n", session->startupError().c_str());
        return 1;
    }
    engine::World& world = session->world();
    bench::StageRun run;
    std::vector<double> frameMs;
    double gameSeconds = 0;
    bool profiling = false;
    auto perfToggle = [&] {
        if (!perfControl) return;
        const bool play = bench::KindOfNextFrame().play;
        if (play == profiling) return;
        std::fputs(play ? "enable\n" : "disable\n", perfControl);
        std::fflush(perfControl);
        profiling = play;
    };
    bench::PlayToResult(world, run, kFrameLimit, perfToggle, [&](double ms) {
        frameMs.push_back(ms);
        gameSeconds += world.deltaTime();
    });
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!run.done()) {
        std::fprintf(stderr,
                     "bench_scaled_town: x%d did not reach the result screen in an hour of game time\n",
                     scale);
        return 1;
    }
    double hitch = 0;
    for (long long f = std::max(0LL, run.mainScreenFrame); f < run.playFrame; ++f)
        hitch = std::max(hitch, frameMs[static_cast<size_t>(f)]);
    game::GameManager* gm = game::GameManager::GM();
    Json out = {{"scale", scale},
                {"stage", run.stage},
                {"winner", gm && gm->winner ? gm->winner->gameObject().name : ""},
                {"stage_game_s", run.stageGameSeconds},
                {"play_frames", run.playMs.size()},
                {"play_p50_ms", bench::Percentile(run.playMs, 50)},
                {"play_p99_ms", bench::Percentile(run.playMs, 99)},
                {"play_max_ms", bench::Max(run.playMs)},
                {"load_hitch_ms", hitch},
                {"result_frame_ms", frameMs[static_cast<size_t>(run.resultFrame)]},
                {"play_x_realtime", run.playGameSeconds(bench::kFrameDt) * 1000 / run.playWallMs()},
                {"stage_x_realtime", run.stageGameSeconds * 1000 / run.stageWallMs},
                {"run_x_realtime", gameSeconds * 1000 / wallMs},
                {"peak_rss_kb", engine::PeakRssKb()}};
    std::printf("%s\n", out.dump().c_str());
    session.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
    return 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size();
    return m % 2 ? v[m / 2] : (v[m / 2 - 1] + v[m / 2]) / 2;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a child and reads its line; false when it failed.
bool Spawn(const std::string& binary, int scale, int stage, const std::string& content, uint64_t seed,
           Json& out) {
    const std::string cmd = Quote(binary) + " --child " + std::to_string(scale) + " --stage " +
                            std::to_string(stage) + " --content " + Quote(content) + " --seed " +
                            std::to_string(seed);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        text.append(buf, n);
    if (pclose(p) != 0) return false;
    out = Json::parse(text, nullptr, false);
    return out.is_object();
}

// Has the other build tile its content into dir (one folder per scale, named on its output's lines).
bool WriteOthersContent(const std::string& binary, const std::string& from, const std::string& dir, int stage,
                        const std::vector<int>& scales, std::map<int, std::string>& out) {
    std::string list;
    for (int s : scales)
        list += (list.empty() ? "" : ",") + std::to_string(s);
    const std::string cmd = Quote(binary) + " --write-content " + Quote(dir) + " --scales " + list +
                            " --stage " + std::to_string(stage) + " --from " + Quote(from);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::fgetc(p)) != EOF;)
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    if (pclose(p) != 0 || lines.size() != scales.size()) return false;
    for (size_t i = 0; i < scales.size(); ++i)
        out[scales[i]] = lines[i];
    return true;
}

struct Figure {
    const char* key;
    const char* label;
    int decimals;
};
constexpr Figure kFigures[] = {
    {"play_p50_ms", "play_p50_ms", 4},         {"play_p99_ms", "play_p99_ms", 4},
    {"load_hitch_ms", "load_hitch_ms", 1},     {"peak_rss_kb", "peak_rss_kb", 0},
    {"play_x_realtime", "play_x_realtime", 1}, {"stage_x_realtime", "stage_x_realtime", 1},
    {"run_x_realtime", "run_x_realtime", 1},   {"result_frame_ms", "result_frame_ms", 2}};

int Usage(const char* argv0) {
    std::fprintf(stderr,
                 "usage: %s [--scales 1,2,4,8] [--runs N] [--seed N] [--stage N] [--from CONTENT] "
                 "[--versus OTHER_BINARY [--versus-from CONTENT]] [--write-content DIR]\n",
                 argv0);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> scales = {1, 2, 4, 8};
    int runs = 5, stage = 10, child = 0, childRuns = 1;
    uint64_t seed = 1;
    std::string versus, content, writeTo, from = HT_CONTENT_DIR, versusFrom, perfControl;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--scales" && more) {
            scales.clear();
            std::string list = argv[++i];
            for (size_t at = 0; at < list.size();) {
                size_t comma = list.find(',', at);
                scales.push_back(std::atoi(list.substr(at, comma - at).c_str()));
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (a == "--runs" && more) {
            runs = std::atoi(argv[++i]);
        } else if (a == "--seed" && more) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--stage" && more) {
            stage = std::atoi(argv[++i]);
        } else if (a == "--versus" && more) {
            versus = argv[++i];
        } else if (a == "--from" && more) {
            from = argv[++i];
        } else if (a == "--versus-from" && more) {
            versusFrom = argv[++i];
        } else if (a == "--write-content" && more) {
            writeTo = argv[++i];
        } else if (a == "--child" && more) {
            child = std::atoi(argv[++i]);
        } else if (a == "--content" && more) {
            content = argv[++i];
        } else if (a == "--child-runs" && more) {
            childRuns = std::atoi(argv[++i]);
        } else if (a == "--perf-control" && more) {
            perfControl = argv[++i];
        } else {
            return Usage(argv[0]);
        }
    }
    for (int s : scales)
        if (s < 1 || s > 64) return Usage(argv[0]);
    if (runs < 1 || stage < 1 || childRuns < 1) return Usage(argv[0]);
    if (child) {
        FILE* control = perfControl.empty() ? nullptr : std::fopen(perfControl.c_str(), "w");
        if (!perfControl.empty() && !control) {
            std::fprintf(stderr, "bench_scaled_town: cannot open %s\n", perfControl.c_str());
            return 1;
        }
        // Several runs in one process (seeds seed, seed+1, ...), for a profile of many stages.
        for (int i = 0; i < childRuns; ++i) {
            bench::ResetGameStatics();
            if (RunChild(child, stage, content, seed + static_cast<uint64_t>(i), control) != 0) return 1;
        }
        if (control) std::fclose(control);
        return 0;
    }

    const fs::path root = writeTo.empty()
                              ? fs::temp_directory_path() / ("haultown-town-" + std::to_string(getpid()))
                              : fs::path(writeTo);
    // dirs[build][scale]: the tiled content each build plays. Each build tiles its own content with its
    // own rules (the other one through its --write-content), so that a change to the tiling or to the
    // stage kit it reads is measured the way each build would play it.
    std::vector<std::map<int, std::string>> dirs(versus.empty() ? 1 : 2);
    for (int s : scales) {
        std::string err;
        dirs[0][s] = (root / ("x" + std::to_string(s))).string();
        if (!bench::WriteScaledContent(from, dirs[0][s], stage, s, err)) {
            std::fprintf(stderr, "bench_scaled_town: %s\n", err.c_str());
            return 1;
        }
    }
    if (!versus.empty() && !WriteOthersContent(versus, versusFrom.empty() ? from : versusFrom,
                                               (root / "versus").string(), stage, scales, dirs[1])) {
        std::fprintf(stderr, "bench_scaled_town: %s could not write its scaled content\n", versus.c_str());
        return 1;
    }
    if (!writeTo.empty()) {
        for (int s : scales)
            std::printf("%s\n", dirs[0][s].c_str());
        return 0;
    }

    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<std::string> binaries = {self};
    if (!versus.empty()) binaries.push_back(versus);
    // results[binary][scale]: one JSON line per run.
    std::vector<std::map<int, std::vector<Json>>> results(binaries.size());
    for (int r = 0; r < runs; ++r)
        for (int s : scales)
            for (size_t b = 0; b < binaries.size(); ++b) {
                // Alternate which build goes first, so that neither always meets the machine's state first.
                const size_t which = (b + static_cast<size_t>(r)) % binaries.size();
                Json line;
                if (!Spawn(binaries[which], s, stage, dirs[which][s], seed, line)) {
                    std::fprintf(stderr, "bench_scaled_town: %s failed at x%d\n", binaries[which].c_str(), s);
                    return 1;
                }
                results[which][s].push_back(line);
            }
    std::error_code ec;
    fs::remove_all(root, ec);

    auto median = [&](size_t b, int s, const char* key) {
        std::vector<double> v;
        for (const Json& j : results[b][s])
            v.push_back(j.value(key, 0.0));
        return Median(v);
    };
    std::printf("# stage %d tiled, seed %llu, %d runs per scale%s; medians; (xN) growth against x%d", stage,
                static_cast<unsigned long long>(seed), runs,
                versus.empty() ? "" : ", interleaved with --versus", scales.front());
    if (!versus.empty()) std::printf("; [vs: the other build's median, ratio this/other]");
    std::printf("\n");
    for (int s : scales) {
        const Json& first = results[0][s].front();
        std::printf("x%d winner=%s stage_game_s=%.2f play_frames=%d", s, first.value("winner", "").c_str(),
                    first.value("stage_game_s", 0.0), first.value("play_frames", 0));
        for (const Figure& f : kFigures) {
            const double v = median(0, s, f.key), base = median(0, scales.front(), f.key);
            std::printf(" %s=%.*f(x%.2f)", f.label, f.decimals, v, base > 0 ? v / base : 0.0);
            if (!versus.empty()) {
                const double o = median(1, s, f.key);
                std::printf("[vs %.*f, %.2f]", f.decimals, o, o > 0 ? v / o : 0.0);
            }
        }
        if (!versus.empty()) {
            const Json& other = results[1][s].front();
            if (other.value("winner", "") != first.value("winner", "") ||
                other.value("stage_game_s", 0.0) != first.value("stage_game_s", 0.0))
                std::printf(" outcome_differs(other: winner=%s stage_game_s=%.2f)",
                            other.value("winner", "").c_str(), other.value("stage_game_s", 0.0));
        }
        std::printf("\n");
    }
    return 0;
}
