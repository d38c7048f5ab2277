// The window shell without a display, and the frame figures overlay (the shell in a window:
// window_gl_test.cpp).
#include "engine/core/world.h"
#include "engine/platform/stats_overlay.h"
#include "engine/platform/window_shell.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Checks two parts of the shell that need no display: opening a window where there is none, and
// the overlay that turns frame figures into text and sprites. The first test clears the
// environment variables that lead SDL to a display and puts them back afterwards. The second feeds
// made-up frame times and figures, reads the text, then builds sprites with the overlay off and
// on.
TEST(WindowShell, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    const char* d = std::getenv("SDL_VIDEODRIVER");
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // Copied before the unsetenv calls, since a pointer from getenv may not outlive a change to
    // the environment.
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
    // Restored only where it was set before: an empty value would still leave the variable
    // defined.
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
    // One frame takes 1000 / 60 = 16.67 ms, shown with one decimal.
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
