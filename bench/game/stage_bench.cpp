// A whole stage played headless by the bot, from boot to the result screen: the wall time of every
// game step while the game is in Play (median, 99th percentile, worst), and how many times faster than
// real time the stage runs. Stage 1 has the tutorial and the smallest goal; a later one starts from a
// save at that stage.
#include "bench/game/stage_run.h"
#include "engine/platform/headless.h"

#include <benchmark/benchmark.h>

namespace {

constexpr long long kFrameLimit = 60 * 60 * 60; // an hour of game time

void BM_StageHeadless(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    const auto dir =
        std::filesystem::temp_directory_path() / ("haultown-stage-bench-" + std::to_string(stage));
    bench::StageRun last;
    for (auto _ : state) {
        std::string err;
        bench::ResetGameStatics();
        if (!bench::PrepareDataDir(dir, stage, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        auto session = bench::BotSession(dir, err);
        if (!session || !session->LoadFirstScene()) {
            state.SkipWithError(session ? session->startupError().c_str() : err.c_str());
            break;
        }
        bench::StageRun run;
        bench::PlayToResult(session->world(), run, kFrameLimit);
        if (!run.done()) {
            state.SkipWithError("the stage did not reach its result screen within an hour of game time");
            break;
        }
        // The iteration's time is the stage's wall time, from its first frame to the result screen.
        state.SetIterationTime(run.stageWallMs / 1000);
        session.reset();
        last = std::move(run);
        state.counters["stage"] = last.stage;
        state.counters["play_frames"] = static_cast<double>(last.playMs.size());
        state.counters["step_ms_p50"] = bench::Percentile(last.playMs, 50);
        state.counters["step_ms_p99"] = bench::Percentile(last.playMs, 99);
        state.counters["step_ms_max"] = bench::Max(last.playMs);
        state.counters["play_x_realtime"] = last.playGameSeconds(bench::kFrameDt) * 1000 / last.playWallMs();
        state.counters["stage_x_realtime"] = last.stageGameSeconds * 1000 / last.stageWallMs;
        state.counters["stage_game_s"] = last.stageGameSeconds;
        state.counters["peak_rss_kb"] = static_cast<double>(engine::PeakRssKb());
    }
    bench::ResetGameStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StageHeadless)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true);

} // namespace
