// A whole stage played by the bot in a window at a fixed 1/60 s per frame, from boot to the result
// screen: per Play frame the shell's wall time (events, game step, drawing, swap) and the draw calls the
// renderer counted; the frames where play starts and the result opens (for screenshots and memory runs
// of the game binary); the process's peak resident memory.
#include "bench/game_window/window_run.h"
#include "engine/platform/headless.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WindowStage(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    const auto dir =
        std::filesystem::temp_directory_path() / ("haultown-window-stage-bench-" + std::to_string(stage));
    for (auto _ : state) {
        std::string err;
        if (!bench::PrepareDataDir(dir, stage, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        bench::WindowRun run;
        if (!run.Open(dir, true, true, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        run.session->LoadFirstScene();
        bench::StageRun r;
        bool open = true;
        while (!r.done() && r.frames < 60 * 60 * 60 && (open = run.Frame(r))) {
        }
        if (!r.done()) {
            // A quit event (SIGINT or SIGTERM become one under SDL) closes the window early.
            std::string why = (open ? "no result screen within an hour of game time, frame "
                                    : "the window closed at frame ") +
                              std::to_string(r.frames);
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(r.stageWallMs / 1000);
        run.Close();
        state.counters["stage"] = r.stage;
        state.counters["play_frames"] = static_cast<double>(r.playMs.size());
        state.counters["first_play_frame"] = static_cast<double>(r.playFrame + 1);
        state.counters["result_frame"] = static_cast<double>(r.resultFrame + 1);
        state.counters["frame_ms_p50"] = bench::Percentile(r.playMs, 50);
        state.counters["frame_ms_p99"] = bench::Percentile(r.playMs, 99);
        state.counters["draw_calls_p50"] = bench::Percentile(r.playDrawCalls, 50);
        state.counters["draw_calls_max"] = bench::Max(r.playDrawCalls);
        state.counters["stage_x_realtime"] = r.stageGameSeconds * 1000 / r.stageWallMs;
        state.counters["peak_rss_kb"] = static_cast<double>(engine::PeakRssKb());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// Stage 10 plays about three minutes of game time at a few times real time: fewer runs.
BENCHMARK(BM_WindowStage)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_WindowStage)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

} // namespace
