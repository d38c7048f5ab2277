#pragma once
// The touch gesture reader on the main camera: taps, swipes, the joystick direction, pinch and turn.
#include "engine/core/field_traits.h"

namespace game {

class MultiTouch : public engine::Component {
public:
    // Zero, or a unit vector: where the finger pulls the joystick (screen right is x, up is y).
    engine::Vector2 Joystick() const { return joystick; }
    // Set for the frame in which a swipe ends, in pixels.
    engine::Vector2 Swipe() const { return swipe; }

    // Written by the gesture reading (and by tests and bots that drive the character directly).
    engine::Vector2 joystick;
    engine::Vector2 swipe;

    static void Reflect(engine::TypeBuilder<MultiTouch>&) {}
};

} // namespace game
