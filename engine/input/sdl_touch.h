#pragma once
// Turns SDL's finger events into touch events. On a desktop the mouse is one finger: SDL's
// mouse-to-touch hint makes it send finger events of its own, and the mouse events SDL makes up
// for real touches are dropped so that a touch never counts twice.
#include "engine/core/vector.h"

#include <SDL_events.h>

namespace engine {

class TouchInput;

// Sets the SDL hints this relies on; call before SDL_Init.
void ConfigureSdlTouchHints();

// Feeds one event; true when it was a touch or mouse event (used or deliberately dropped).
// screenSize is the drawable size in pixels; now is the clock in seconds for tap timing.
bool FeedSdlTouchEvent(TouchInput& input, const SDL_Event& event, Vector2 screenSize, double now);

} // namespace engine
