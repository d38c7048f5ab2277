// A window run ends where a headless run with the same options ends (--frames, --seconds with --dt, the
// caller's stop), and its frames are held to the display's refresh even on a driver whose swap does not
// wait (the offscreen one): no window runs ahead of the screen.
#include "engine/core/world.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/window_shell.h"
#include "engine/render/render_types.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct WindowRun {
    engine::TypeRegistry registry;
    std::unique_ptr<engine::World> world;
    engine::WindowShell shell;
    int frames = 0;

    bool Open(const engine::RunOptions& run, std::string& err) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::RegisterRenderTypes(registry);
        world = std::make_unique<engine::World>(registry);
        world->AddSystem(engine::Phase::FrameStart, [this] { frames++; });
        return shell.Open(*world, run, {}, err);
    }
};

TEST(WindowShell, EndsWhereTheRunsOptionsSay) {
    struct Case {
        const char* what;
        std::optional<long long> frames;
        std::optional<double> seconds;
        std::optional<double> dt;
        int stopAt; // the caller's stop says so after this many frames (0: never)
        int expected;
    };
    const Case cases[] = {
        {"--frames 1", 1, {}, {}, 0, 1},
        {"--frames 0", 0, {}, {}, 0, 0},
        {"--seconds 0.5 --dt 1/10", {}, 0.5, 0.1, 0, 5},
        {"--frames 3 --seconds 1 --dt 1/10", 3, 1, 0.1, 0, 3},
        {"--stages: the caller's stop", {}, {}, {}, 4, 4},
        {"--seconds on the real clock", {}, 0.05, {}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RunOptions run;
        run.frames = c.frames;
        run.seconds = c.seconds;
        if (c.dt) {
            run.dt = *c.dt;
            run.dtGiven = true;
        }
        WindowRun w;
        std::string err;
        ASSERT_TRUE(w.Open(run, err)) << err;
        // Past the frames any case asks for, the caller stops the run (so a limit that fails ends too).
        const int kFramesAtMost = 600;
        int asked = 0;
        EXPECT_EQ(w.shell.Run([&] { return ++asked >= (c.stopAt > 0 ? c.stopAt : kFramesAtMost); }), 0);
        if (c.expected >= 0) {
            EXPECT_EQ(w.frames, c.expected);
            EXPECT_EQ(w.shell.frames(), c.expected);
        } else {
            // On the real clock the frames are as many as it takes: the run's clock is past the limit
            // by less than one frame's time.
            EXPECT_GE(w.shell.runSeconds(), *c.seconds - 1e-6);
            EXPECT_LT(w.shell.runSeconds() - w.world->unscaledDeltaTime(), *c.seconds);
        }
        if (c.dt && c.expected > 0) {
            EXPECT_NEAR(w.shell.runSeconds(), c.expected * *c.dt, 1e-5);
            EXPECT_FLOAT_EQ(w.world->unscaledDeltaTime(), static_cast<float>(*c.dt))
                << "every frame steps --dt";
        }
        EXPECT_FALSE(w.shell.Frame()) << "a run that ended stays ended";
    }
}

TEST(WindowShell, HoldsItsFramesToTheDisplaysRefreshWhereTheSwapDoesNotWait) {
    // An empty world on the offscreen driver makes a frame in well under a millisecond: unheld it would
    // run hundreds of frames a second. A claimed vsync is trusted for the first probe frames.
    const int n = 80;
    engine::RunOptions run;
    run.frames = n;
    WindowRun w;
    std::string err;
    ASSERT_TRUE(w.Open(run, err)) << err;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(w.shell.Run(), 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(w.frames, n);
    const double period = w.shell.displayPeriod();
    ASSERT_GT(period, 1.0 / engine::FramePacer::kMaxDisplayHz);
    // Only a lower bound: a loaded machine makes the run longer, never shorter.
    const int held = n - engine::FramePacer::kProbeFrames - 1;
    EXPECT_GT(wall, held * period * 0.9);
    // The game steps the real time between frames.
    EXPECT_GT(w.shell.runSeconds(), held * period * 0.9);
}

} // namespace
