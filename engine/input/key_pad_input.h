#pragma once
// The keyboard and the gamepads as one frame state. Events arrive whenever the platform delivers them;
// BeginFrame (run at the start of every frame) turns what happened since the previous frame into the
// frame's KeyPadState. A replay hands in recorded states instead (Inject), through the same frame step.
#include "engine/input/key_pad_state.h"

#include <vector>

namespace engine {

class World;

class KeyPadInput {
public:
    KeyPadInput() = default;
    ~KeyPadInput();
    KeyPadInput(const KeyPadInput&) = delete;
    KeyPadInput& operator=(const KeyPadInput&) = delete;

    // Publishes this as the world's key and pad service and makes the state at the start of every
    // frame. The world must outlive this object.
    void Attach(World& world);
    void Detach();

    // Device events. pad names one connected pad (the platform's instance id).
    void KeyDown(Key k);
    void KeyUp(Key k);
    void PadButtonDown(int pad, PadButton b);
    void PadButtonUp(int pad, PadButton b);
    // One axis of a pad's left stick: x (to the right) or y (down), -32768 to 32767.
    void PadStickX(int pad, int value);
    void PadStickY(int pad, int value);
    // A pad went away: its buttons lift and its stick centres.
    void PadRemoved(int pad);
    // Everything held is let go (focus lost: the releases will never arrive).
    void ReleaseAll();

    // The coming frame reads exactly this state, whatever the devices do meanwhile (a replay). The
    // devices' own events still count towards later frames.
    void Inject(const KeyPadState& s);

    // Makes the state of the coming frame.
    void BeginFrame();
    const KeyPadState& state() const { return state_; }

private:
    struct Pad {
        int id = 0;
        uint16_t held = 0;
        int16_t x = 0, y = 0;
    };
    Pad& PadOf(int id);
    void StickMoved(Pad& p);

    uint32_t keysHeld_ = 0;
    uint32_t keysPressed_ = 0; // since the last frame
    uint16_t padPressed_ = 0;
    std::vector<Pad> pads_;
    int stickPad_ = -1; // the pad whose stick moved last
    bool injected_ = false;
    KeyPadState next_;
    KeyPadState state_;
    World* world_ = nullptr;
    int systemId_ = 0;
};

// The world's key and pad state of this frame; all zero without the service (headless runs that
// inject nothing, tests).
KeyPadState KeyPadOf(const World& world);

} // namespace engine
