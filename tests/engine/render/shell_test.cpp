// The window shell's loop: pausing on focus loss, closing, the frame figures overlay.
#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/platform/stats_overlay.h"
#include "engine/platform/window_shell.h"
#include "engine/render/render_types.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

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

TEST(WindowShell, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    const char* d = std::getenv("SDL_VIDEODRIVER");
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    std::string sd = d ? d : "", sx = x ? x : "", sw = w ? w : "";
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    engine::TypeRegistry registry;
    engine::World world(registry);
    {
        engine::WindowShell shell;
        std::string err;
        EXPECT_FALSE(shell.Open(world, {}, {}, err));
        EXPECT_NE(err.find("--headless"), std::string::npos) << err;
        EXPECT_EQ(shell.Run(), 1);
    }
    if (d) setenv("SDL_VIDEODRIVER", sd.c_str(), 1);
    if (x) setenv("DISPLAY", sx.c_str(), 1);
    if (w) setenv("WAYLAND_DISPLAY", sw.c_str(), 1);
}

TEST(StatsOverlay, ShowsFiguresOverHalfASecond) {
    engine::StatsOverlay o;
    engine::FrameStats s;
    s.drawCalls = 17;
    s.triangles = 12345;
    for (int i = 0; i < 45; ++i)
        o.Count(1.0 / 60, s); // one update after half a second, then part of the next
    EXPECT_NE(o.Text().find("17 draw calls"), std::string::npos) << o.Text();
    EXPECT_NE(o.Text().find("12345 triangles"), std::string::npos) << o.Text();
    EXPECT_NE(o.Text().find("60 fps"), std::string::npos) << o.Text();
    EXPECT_NE(o.Text().find("16.7 ms"), std::string::npos) << o.Text();
    // Drawn only when switched on (F3).
    engine::TypeRegistry registry;
    engine::World world(registry);
    engine::RenderWorld rw;
    engine::UiSystem ui;
    ui.Attach(world);
    engine::SpriteList list;
    o.Build(ui, rw, list, 1280);
    EXPECT_TRUE(list.vertices.empty());
    o.visible = true;
    o.Build(ui, rw, list, 1280);
    EXPECT_GT(list.vertices.size(), 4u * 10) << "a backing and the letters";
    ui.Detach();
}

} // namespace
