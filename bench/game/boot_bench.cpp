// Boot to the first frame of the main screen, headless: the pool's 880 copies, the logo fade
// (1.4 s of game time at 1/60), "Game" and "Stage0".
#include "bench/game/stage_run.h"
#include "game/flow/game_manager.h"
#include "game/session.h"
#include "game/ui/window_manager.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

void BM_BootToMainScreen(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "haultown-boot-bench";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        // Whatever ran before in this process (a stage run leaves isStage set) must not steer this boot.
        bench::ResetGameStatics();
        engine::RunOptions opts;
        opts.headless = true;
        opts.quiet = true;
        opts.dataDir = dir.string();
        auto session = std::make_unique<game::GameSession>();
        std::string err;
        if (!session->Configure(opts, nullptr, err)) state.SkipWithError(err.c_str());
        session->world().log().SetSink([](engine::LogLevel, std::string_view) {});
        state.ResumeTiming();

        session->LoadFirstScene();
        int frames = 0;
        for (; frames < 600; ++frames) {
            session->world().Step(1.0f / 60);
            game::WindowManager* wm = game::WindowManager::Instance();
            if (game::GameManager::GM() && wm && wm->currentWindow() == game::Windows::Main) break;
        }

        state.PauseTiming();
        state.counters["frames"] = frames + 1;
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BootToMainScreen)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace
