// The window shell in a window with a GL context: pausing on focus loss and closing, and a run that
// writes the asked frame as a screenshot.
#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/platform/shell_options.h"
#include "engine/platform/window_shell.h"
#include "engine/render/render_types.h"
#include "tests/engine/render/png_file.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testpng::Decoded;
using testpng::Load;
using testpng::TempPng;

void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST(WindowShell, LosingFocusStopsTimeSoundAndTouchesAndClosingEndsTheLoop) {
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
    touch->FingerDown(0, 0, {100, 100}, 0);
    ASSERT_TRUE(shell.Frame());
    ASSERT_EQ(engine::TouchCount(world), 1);
    const double before = world.time();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(shell.Frame());
    EXPECT_TRUE(shell.paused());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(shell.Frame());
    EXPECT_EQ(shell.frames(), 2) << "no frame runs while paused";
    EXPECT_EQ(world.time(), before);
    if (auto* audio = world.service<engine::AudioDevice>(); audio && audio->open()) {
        EXPECT_TRUE(audio->paused());
    }

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(shell.Frame());
    EXPECT_FALSE(shell.paused());
    EXPECT_EQ(shell.frames(), 3);
    EXPECT_LT(world.time() - before, 0.1) << "the paused time is not a frame's time";
    ASSERT_EQ(engine::TouchCount(world), 1);
    EXPECT_EQ(engine::Touches(world)[0].phase, engine::TouchPhase::Canceled)
        << "the finger held at the pause";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(shell.Frame());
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
    EXPECT_NEAR(mid[0], 0x10, 3);
    EXPECT_NEAR(mid[1], 0xE0, 3);
    EXPECT_NEAR(mid[2], 0x20, 3);
    std::filesystem::remove(path);
}

} // namespace
