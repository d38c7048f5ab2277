#include "engine/input/sdl_touch.h"

#include "engine/input/touch_input.h"

#include <SDL_hints.h>
#include <SDL_touch.h>
#include <cmath>

namespace engine {

namespace {
// SDL's finger coordinates are normalised to the window with the origin at the top-left corner.
Vector2 ToPixels(float x, float y, Vector2 screen) {
    auto clamp01 = [](float v) {
        return std::isfinite(v) ? Clamp01(v) : v;
    }; // NaN stays NaN: the input logs it
    return {clamp01(x) * screen.x, (1.0f - clamp01(y)) * screen.y};
}
} // namespace

void ConfigureSdlTouchHints() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
}

bool FeedSdlTouchEvent(TouchInput& input, const SDL_Event& e, Vector2 screen, double now) {
    switch (e.type) {
    case SDL_FINGERDOWN:
        input.FingerDown(e.tfinger.touchId, e.tfinger.fingerId, ToPixels(e.tfinger.x, e.tfinger.y, screen),
                         now);
        return true;
    case SDL_FINGERMOTION:
        input.FingerMove(e.tfinger.touchId, e.tfinger.fingerId, ToPixels(e.tfinger.x, e.tfinger.y, screen),
                         now);
        return true;
    case SDL_FINGERUP:
        input.FingerUp(e.tfinger.touchId, e.tfinger.fingerId, ToPixels(e.tfinger.x, e.tfinger.y, screen),
                       now);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Real mouse buttons come back as finger events through the hint; touches' echoes are dropped.
        return true;
    case SDL_MOUSEMOTION:
        return true;
    default:
        return false;
    }
}

} // namespace engine
