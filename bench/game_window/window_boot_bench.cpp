// Boot to the first frame of the main screen in a window: SDL and the GL context, the boot scene with the
// pool's copies, the logo fade (1.4 s of game time) and "Game" with "Stage0", drawn every frame at a fixed
// 1/60 s per frame as fast as the machine draws. (Stepping by the real clock measures nothing on the
// offscreen driver: it has no vsync, so thousands of tiny frames queue up in the software rasteriser and
// the scene load then waits for all of them.)
#include "bench/game_window/window_run.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WindowBootToMainScreen(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "haultown-window-boot-bench";
    for (auto _ : state) {
        std::string err;
        if (!bench::PrepareDataDir(dir, 1, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        auto t0 = std::chrono::steady_clock::now();
        bench::WindowRun run;
        if (!run.Open(dir, false, true, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        run.session->LoadFirstScene();
        bench::StageRun r;
        while (r.mainScreenFrame < 0 && r.frames < 60 * 60 && run.Frame(r)) {
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.mainScreenFrame < 0) {
            state.SkipWithError("the main screen did not show within a minute of game time");
            break;
        }
        state.SetIterationTime(s);
        state.counters["frames"] = static_cast<double>(r.frames);
        run.Close();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WindowBootToMainScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true);

} // namespace
