#pragma once
// Turns SDL's keyboard and game-controller events into key and pad events. Keys are taken by their
// place on the keyboard (WASD stays where it is on any layout); Alt+Enter is left to the window.
#include <SDL_events.h>

namespace engine {

class KeyPadInput;

// Feeds one event; true when it was a key or pad event the game reads (nothing else need look at it).
// Device removals are fed but answer false: the window has its own use for them.
bool FeedSdlKeyPadEvent(KeyPadInput& input, const SDL_Event& event);

} // namespace engine
