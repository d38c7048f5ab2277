#pragma once
// Steering by keys and by a gamepad's stick, read as the touch joystick is: a direction on the screen
// (x to the right, y up). Keys give the eight directions at full length; the stick gives its own
// direction with a length that grows from 0 at the edge of the dead zone to 1 at full deflection.
#include "engine/core/vector.h"
#include "engine/input/key_pad_state.h"

namespace game {

// Arrows, WASD and the pad's D-pad first; the left stick when none of them is held.
engine::Vector2 KeyPadDirection(const engine::KeyPadState& s, float deadZone);

// Whether the player holds "right" as a swipe would go: →, D, the D-pad's right, or the stick pushed
// mostly rightward beyond half its travel.
bool KeyPadHoldsRight(const engine::KeyPadState& s);

} // namespace game
