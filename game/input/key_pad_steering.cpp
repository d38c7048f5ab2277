/*
 * Turns a key and gamepad state into a steering direction and a "right is held" answer. Both
 * functions work only from the state passed in and keep nothing between calls, so timing a hold is
 * left to the caller.
 */
#include "game/input/key_pad_steering.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Key;
using engine::KeyPadState;
using engine::PadButton;
using engine::Vector2;

namespace {
constexpr float kStickPushedFraction = 0.5f; // of full deflection: the stick counts as pushed

float Axis(int16_t v) {
    return std::clamp(static_cast<float>(v) / KeyPadState::kAxisMax, -1.0f, 1.0f);
}

Vector2 Stick(const KeyPadState& s) {
    return {Axis(s.stickX), -Axis(s.stickY)}; // the pad's y points down, the screen's up
}

// Opposite keys held together cancel to 0.
float Sign(bool plus, bool minus) {
    return static_cast<float>(plus) - static_cast<float>(minus);
}
} // namespace

Vector2 KeyPadDirection(const KeyPadState& s, float deadZone) {
    const Vector2 keys{Sign(s.Held(Key::Right) || s.Held(Key::D) || s.Held(PadButton::DPadRight),
                            s.Held(Key::Left) || s.Held(Key::A) || s.Held(PadButton::DPadLeft)),
                       Sign(s.Held(Key::Up) || s.Held(Key::W) || s.Held(PadButton::DPadUp),
                            s.Held(Key::Down) || s.Held(Key::S) || s.Held(PadButton::DPadDown))};
    if (keys.sqrMagnitude() > 0) return keys.normalized();
    const Vector2 stick = Stick(s);
    const float m = stick.magnitude();
    // The upper limit keeps the divisor 1 - dz above zero. With a dead zone of 0.2, a push of 0.6
    // gives (0.6 - 0.2) / 0.8 = 0.5, so steering starts gently at the edge.
    const float dz = std::clamp(deadZone, 0.0f, 0.95f);
    if (m <= dz) return {};
    return stick * (std::min(1.0f, (m - dz) / (1 - dz)) / m);
}

bool KeyPadHoldsRight(const KeyPadState& s) {
    if (s.Held(Key::Right) || s.Held(Key::D) || s.Held(PadButton::DPadRight)) return true;
    const Vector2 stick = Stick(s);
    return stick.x > kStickPushedFraction && stick.x > std::abs(stick.y);
}

} // namespace game
