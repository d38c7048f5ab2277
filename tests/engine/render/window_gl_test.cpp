// The window shell in a window with a GL context: pausing on focus loss and closing, a run that writes
// the asked frame as a screenshot, and the software rasteriser's threads.
#include "engine/audio/audio_device.h"
#include "engine/core/processors.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/platform/shell_options.h"
#include "engine/platform/software_raster.h"
#include "engine/platform/window_shell.h"
#include "engine/render/render_types.h"
#include "tests/engine/render/png_file.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testpng::Decoded;
using testpng::Load;
using testpng::TempPng;

// Runs the window shell with a GL context and steers it through SDL's event queue, its options and
// an environment variable. Results are read from frame counts, the world's clock, a decoded PNG
// and the names of the process's threads. A shell is opened first and then advanced by Frame or
// Run, and a pushed event takes effect in the next Frame. The rasteriser tests share a helper that
// can skip, so they check for that before they look at its results.
void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST(WindowShell, LosingFocusStopsTimeSoundAndTouchesAndClosingEndsTheLoop) {
    // The last argument 0 keeps a driver that is already set, so the tests can also be run on
    // another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::TypeRegistry registry;
    engine::RegisterRenderTypes(registry);
    engine::World world(registry);
    engine::WindowShell shell;
    std::string err;
    ASSERT_TRUE(shell.Open(world, {}, {}, err)) << err;
    ASSERT_TRUE(shell.Frame());
    ASSERT_EQ(shell.frames(), 1);
    auto* touch = world.service<engine::TouchInput>();
    ASSERT_NE(touch, nullptr);
    // The finger goes down a frame before the focus is lost, so that a live touch exists for the
    // pause to cancel.
    touch->FingerDown(0, 0, {100, 100}, 0);
    ASSERT_TRUE(shell.Frame());
    ASSERT_EQ(engine::TouchCount(world), 1);
    const double before = world.time();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(shell.Frame());
    EXPECT_TRUE(shell.paused());
    // Longer than the 0.1 s allowed after the focus returns, so a pause counted in full as frame
    // time would fail that check.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(shell.Frame());
    // Still the two frames from before the pause: Frame returns true to keep the loop alive but
    // does not count a paused turn.
    EXPECT_EQ(shell.frames(), 2) << "no frame runs while paused";
    EXPECT_EQ(world.time(), before);
    // Sound is checked only where a device is open, so the test also passes on a machine without
    // one.
    if (auto* audio = world.service<engine::AudioDevice>(); audio && audio->open()) {
        EXPECT_TRUE(audio->paused());
    }

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(shell.Frame());
    EXPECT_FALSE(shell.paused());
    EXPECT_EQ(shell.frames(), 3);
    EXPECT_LT(world.time() - before, 0.1) << "the paused time is not a frame's time";
    // The touch must stay in the list for the resumed frame, as Canceled, so that game code sees
    // it end.
    ASSERT_EQ(engine::TouchCount(world), 1);
    EXPECT_EQ(engine::Touches(world)[0].phase, engine::TouchPhase::Canceled)
        << "the finger held at the pause";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(shell.Frame());
    // Run after a quit returns at once with 0, while a shell that failed to open gives 1.
    EXPECT_EQ(shell.Run(), 0);
}

TEST(WindowShell, WritesTheAskedFrameAndStops) {
    engine::TypeRegistry registry;
    engine::RegisterRenderTypes(registry);
    engine::World world(registry);
    world.SetContentDir(std::string(HT_TEST_DIR) + "/engine/render/content");
    std::string path = TempPng("shell");
    int frames = 0;
    world.AddSystem(engine::Phase::FrameStart, [&] { frames++; });
    {
        engine::WindowShell shell;
        engine::ShellOptions so;
        so.screenshot = path;
        // Nothing else limits this run, so Run returns only if writing the screenshot ends it.
        // Frames count from 1: the system at FrameStart has to be called exactly three times.
        so.atFrame = 3;
        std::string err;
        ASSERT_TRUE(shell.Open(world, {}, so, err)) << err;
        ASSERT_TRUE(world.LoadSceneFromText("Shot", R"({"objects": [
          {"name": "Camera", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
          {"name": "Box", "scale": [3, 3, 3], "components": [
            {"type": "MeshRenderer", "mesh": "cube", "material": {"asset": "materials/unlit"}, "color": "#10E020"}]}]})",
                                            engine::LoadSceneMode::Single));
        EXPECT_EQ(shell.Run(), 0);
    }
    EXPECT_EQ(frames, 3);
    Decoded d = Load(path);
    ASSERT_EQ(d.w, engine::WindowShell::kDefaultWidth);
    ASSERT_EQ(d.h, engine::WindowShell::kDefaultHeight);
    const uint8_t* mid = d.at(d.w / 2, d.h / 2);
    // The box's colour #10E020 is 16, 224, 32. A difference of 3 is allowed in each channel, so
    // green may be 221 to 227.
    EXPECT_NEAR(mid[0], 0x10, 3);
    EXPECT_NEAR(mid[1], 0xE0, 3);
    EXPECT_NEAR(mid[2], 0x20, 3);
    std::filesystem::remove(path);
}

// The threads of this process whose names start with prefix.
int ThreadsNamed(const std::string& prefix) {
    // Linux lists one directory per thread under /proc/self/task, and its comm file holds the
    // thread's name, cut to 15 characters, so a longer prefix would never match.
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // rfind from position 0 can match only at the start of the name. A thread that ended
        // meanwhile gives no line and is not counted.
        if (std::getline(comm, name) && name.rfind(prefix, 0) == 0) n++;
    }
    return n;
}

// Opens a shell with the software rasteriser's thread variable as given (unset for nullptr): the threads
// the rasteriser started and the log's line about them.
void OpenShellWithRasterThreads(const char* variable, int& threads, std::string& line) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Settled before Open, which brings up the GL driver that reads it. The value stays in the
    // process afterwards, so each caller has to set or unset it anew.
    if (variable)
        setenv(engine::kSoftwareRasterThreadsVariable, variable, 1);
    else
        unsetenv(engine::kSoftwareRasterThreadsVariable);
    engine::TypeRegistry registry;
    engine::RegisterRenderTypes(registry);
    engine::World world(registry);
    std::string renderer;
    // Installed before Open, because the renderer's line is looked at right after it. The views
    // are copied into strings to outlast the call.
    world.log().SetSink([&](engine::LogLevel, std::string_view l) {
        if (l.rfind("software rasteriser threads", 0) == 0) line = l;
        if (l.rfind("video: ", 0) == 0) renderer = l;
    });
    engine::WindowShell shell;
    std::string err;
    ASSERT_TRUE(shell.Open(world, {}, {}, err)) << err;
    // The skip leaves only this helper: threads keeps the caller's value and the test itself goes
    // on until it asks IsSkipped.
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "not the software rasteriser: " << renderer;
    ASSERT_TRUE(shell.Frame());
    threads = ThreadsNamed("llvmpipe");
}

TEST(WindowShell, TheSoftwareRasteriserDrawsWithAFewThreads) {
    int threads = -1;
    std::string line;
    // A failed ASSERT in the helper returns from the helper alone, and this wrapper makes it end
    // the test too.
    ASSERT_NO_FATAL_FAILURE(OpenShellWithRasterThreads(nullptr, threads, line));
    if (testing::Test::IsSkipped()) return;
    // The expected count comes from the same function and processor count that the engine offers,
    // so the test fits machines of different sizes.
    const std::optional<int> chosen = engine::SoftwareRasterThreadsFor(engine::UsableProcessors());
    if (!chosen) GTEST_SKIP() << "one processor: the rasteriser chooses";
    EXPECT_EQ(threads, *chosen);
    EXPECT_LE(threads, engine::kSoftwareRasterThreads);
    EXPECT_NE(line.find(std::to_string(*chosen) + " of "), std::string::npos) << line;
}

TEST(WindowShell, TheSoftwareRasteriserKeepsTheThreadsTheUserSet) {
    int threads = -1;
    std::string line;
    // No look at the processors here: a count set by the user has to hold on any machine.
    ASSERT_NO_FATAL_FAILURE(OpenShellWithRasterThreads("3", threads, line));
    if (testing::Test::IsSkipped()) return;
    EXPECT_EQ(threads, 3);
    EXPECT_NE(line.find("3 (LP_NUM_THREADS as set)"), std::string::npos) << line;
}

} // namespace
