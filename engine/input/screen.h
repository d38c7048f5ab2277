#pragma once
// The screen the game draws on: size in pixels and density. The window shell publishes it as a
// service of the world; without one (headless runs, tests) a portrait phone screen is assumed.
#include "engine/core/vector.h"

namespace engine {

class World;

struct Screen {
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
    // A window that reports no density is taken for a phone screen of this height.
    static constexpr float kAssumedHeightInches = 4.8f;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    float dpi = 0; // as the display reports it; 0 or less when it does not know
};

// The density to use: the reported one, or the assumed phone height's when the report is unusable.
float UsableDpi(float reportedDpi, int heightPixels);

// What the world's screen service says, or the headless defaults.
Screen ScreenOf(const World& world);
Vector2 ScreenSize(const World& world);
float ScreenDpi(const World& world);

} // namespace engine
