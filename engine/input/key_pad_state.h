#pragma once
// One frame's keyboard and gamepad, as the game reads them: which keys and pad buttons are held, which
// went down since the previous frame, and where the pad's left stick stands. Plain data, the same
// whether it came from the devices or from a recording, so that a replay feeds the game exactly what
// it read.
#include <cstdint>

namespace engine {

// The keys the game reads (bit i of the key masks is key i). Append only: recordings store the bits.
enum class Key : uint8_t { Up, Down, Left, Right, W, A, S, D, Enter, Space, Escape, P, Count };

// The pad buttons the game reads, in a standard controller's layout (A at the bottom of the face
// buttons). Append only, like the keys.
enum class PadButton : uint8_t { A, B, Start, Back, DPadUp, DPadDown, DPadLeft, DPadRight, Count };

struct KeyPadState {
    static constexpr int kAxisMax = 32767;

    uint32_t keysHeld = 0;    // bit (1 << Key): down at the start of the frame
    uint32_t keysPressed = 0; // went down since the previous frame (also when already up again)
    uint16_t padHeld = 0;     // bit (1 << PadButton), over every connected pad
    uint16_t padPressed = 0;
    // The left stick of the pad moved last, as the pad reports it: -32768 to 32767 per axis, x to the
    // right and y DOWN (the pad's own convention); 0 at rest or without a pad.
    int16_t stickX = 0;
    int16_t stickY = 0;

    bool Held(Key k) const { return (keysHeld >> static_cast<int>(k)) & 1u; }
    bool Pressed(Key k) const { return (keysPressed >> static_cast<int>(k)) & 1u; }
    bool Held(PadButton b) const { return (padHeld >> static_cast<int>(b)) & 1u; }
    bool Pressed(PadButton b) const { return (padPressed >> static_cast<int>(b)) & 1u; }

    bool operator==(const KeyPadState&) const = default;
};

constexpr uint32_t KeyBit(Key k) {
    return 1u << static_cast<int>(k);
}
constexpr uint16_t PadBit(PadButton b) {
    return static_cast<uint16_t>(1u << static_cast<int>(b));
}

} // namespace engine
