/*
 * Reads the world's published Screen and replaces unusable values, so callers get a positive size
 * and density.
 */
#include "engine/input/screen.h"

#include "engine/core/world.h"

#include <cmath>

namespace engine {

float UsableDpi(float reportedDpi, int heightPixels) {
    if (std::isfinite(reportedDpi) && reportedDpi > 1.0f) return reportedDpi;
    // With no usable height either, the default gives 1920 / 4.8 = 400 dpi.
    int h = heightPixels > 0 ? heightPixels : Screen::kDefaultHeight;
    return static_cast<float>(h) / Screen::kAssumedHeightInches;
}

Screen ScreenOf(const World& world) {
    Screen s;
    if (const Screen* published = world.service<Screen>()) s = *published;
    // One bad dimension discards the whole record, its dpi included.
    if (s.width <= 0 || s.height <= 0) s = Screen{};
    return s;
}

Vector2 ScreenSize(const World& world) {
    Screen s = ScreenOf(world);
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

float ScreenDpi(const World& world) {
    Screen s = ScreenOf(world);
    return UsableDpi(s.dpi, s.height);
}

} // namespace engine
