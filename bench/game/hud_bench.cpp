// What the in-play feedback and race board cost per game step: stage 1 played headless by the bot with
// them on (1) and with them switched off (0) in the same run, median and 99th percentile of the Play steps.
#include "bench/game/stage_run.h"
#include "engine/platform/headless.h"
#include "game/ui/hud_feedback.h"
#include "game/ui/indicator_layout.h"
#include "game/ui/score_board.h"
#include "game/ui/truck_indicator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr long long kFrameLimit = 60 * 60 * 20;

// Switches the board, the feedback, the arrow layout and the way-home arrow off in the loaded scenes.
void SwitchHudOff(engine::World& world) {
    for (auto* c : world.FindObjectsOfType<game::ScoreBoard>(true))
        c->SetEnabled(false);
    for (auto* c : world.FindObjectsOfType<game::HudFeedback>(true))
        c->SetEnabled(false);
    for (auto* c : world.FindObjectsOfType<game::IndicatorLayout>(true))
        c->SetEnabled(false);
    for (auto* c : world.FindObjectsOfType<game::TruckIndicator>(true))
        c->SetEnabled(false);
}

void BM_StageHud(benchmark::State& state) {
    const bool hud = state.range(0) != 0;
    const auto dir = std::filesystem::temp_directory_path() / ("haultown-hud-bench-" + std::to_string(hud));
    bench::StageRun last;
    for (auto _ : state) {
        std::string err;
        bench::ResetGameStatics();
        if (!bench::PrepareDataDir(dir, 2, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        auto session = bench::BotSession(dir, err);
        if (!session || !session->LoadFirstScene()) {
            state.SkipWithError(session ? session->startupError().c_str() : err.c_str());
            break;
        }
        bench::StageRun run;
        engine::World& world = session->world();
        const game::GameManager* seen = nullptr;
        bench::PlayToResult(world, run, kFrameLimit, [&] {
            if (!hud && game::GameManager::GM() != seen) {
                seen = game::GameManager::GM();
                SwitchHudOff(world);
            }
        });
        if (!run.done()) {
            state.SkipWithError("the stage did not reach its result screen");
            break;
        }
        state.SetIterationTime(run.playWallMs() / 1000);
        session.reset();
        last = std::move(run);
        state.counters["hud"] = hud;
        state.counters["play_frames"] = static_cast<double>(last.playMs.size());
        state.counters["step_ms_p50"] = bench::Percentile(last.playMs, 50);
        state.counters["step_ms_p99"] = bench::Percentile(last.playMs, 99);
    }
    bench::ResetGameStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StageHud)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
