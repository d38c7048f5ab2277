/*
 * Collects key and pad events between frames and turns them into one KeyPadState at the start of
 * each frame. Held bits last until a release, while pressed bits pile up separately and are
 * cleared by BeginFrame, so a tap shorter than a frame is still seen. Attach registers BeginFrame
 * as a FrameStart step, and KeyPadOf reads the result through the world's service list.
 */
#include "engine/input/key_pad_input.h"

#include "engine/core/world.h"

#include <algorithm>

namespace engine {

namespace {
// Clamps before narrowing: 40000 becomes 32767, where a bare cast would wrap to -25536.
int16_t Axis(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}
} // namespace

KeyPadInput::~KeyPadInput() {
    Detach();
}

void KeyPadInput::Attach(World& world) {
    // Drops any earlier registration first; its step would otherwise go on calling this object
    // from the old world.
    Detach();
    world_ = &world;
    world.SetService<KeyPadInput>(this);
    systemId_ = world.AddSystem(Phase::FrameStart, [this] { BeginFrame(); });
}

void KeyPadInput::Detach() {
    if (!world_) return;
    world_->RemoveSystem(systemId_);
    // Another input may have taken the service slot since, and its entry must stay.
    if (world_->service<KeyPadInput>() == this) world_->SetService<KeyPadInput>(nullptr);
    world_ = nullptr;
}

void KeyPadInput::KeyDown(Key k) {
    if (k >= Key::Count) return;
    // Only a change from up to down counts as a press, so key repeats add nothing.
    if (!(keysHeld_ & KeyBit(k))) keysPressed_ |= KeyBit(k);
    keysHeld_ |= KeyBit(k);
}

void KeyPadInput::KeyUp(Key k) {
    if (k >= Key::Count) return;
    keysHeld_ &= ~KeyBit(k);
}

// Adds an unknown pad on first use. The reference holds only until pads_ next grows or shrinks.
KeyPadInput::Pad& KeyPadInput::PadOf(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    pads_.push_back({id});
    return pads_.back();
}

void KeyPadInput::PadButtonDown(int pad, PadButton b) {
    if (b >= PadButton::Count) return;
    Pad& p = PadOf(pad);
    if (!(p.held & PadBit(b))) padPressed_ |= PadBit(b);
    p.held |= PadBit(b);
}

void KeyPadInput::PadButtonUp(int pad, PadButton b) {
    if (b >= PadButton::Count) return;
    Pad& p = PadOf(pad);
    p.held &= static_cast<uint16_t>(~PadBit(b));
}

void KeyPadInput::StickMoved(Pad& p) {
    // A pad whose stick is at rest does not take the stick from one that is pushed.
    if (p.x != 0 || p.y != 0 || stickPad_ == p.id) stickPad_ = p.id;
}

void KeyPadInput::PadStickX(int pad, int value) {
    Pad& p = PadOf(pad);
    p.x = Axis(value);
    StickMoved(p);
}

void KeyPadInput::PadStickY(int pad, int value) {
    Pad& p = PadOf(pad);
    p.y = Axis(value);
    StickMoved(p);
}

void KeyPadInput::PadRemoved(int pad) {
    std::erase_if(pads_, [pad](const Pad& p) { return p.id == pad; });
    if (stickPad_ == pad) stickPad_ = -1;
}

// Presses not yet read by a frame stay, and so do the pads' ids.
void KeyPadInput::ReleaseAll() {
    keysHeld_ = 0;
    for (Pad& p : pads_)
        p = Pad{p.id};
    stickPad_ = -1;
}

void KeyPadInput::Inject(const KeyPadState& s) {
    next_ = s;
    injected_ = true;
}

void KeyPadInput::BeginFrame() {
    if (injected_) {
        state_ = next_;
        injected_ = false;
        keysPressed_ = 0;
        padPressed_ = 0;
        return;
    }
    KeyPadState s;
    s.keysHeld = keysHeld_;
    s.keysPressed = keysPressed_;
    s.padPressed = padPressed_;
    // Held buttons merge over the pads: A (1) on one and Start (4) on another give 5. The stick
    // comes from stickPad_ alone, and stays 0 when that is -1.
    for (const Pad& p : pads_) {
        s.padHeld |= p.held;
        if (p.id == stickPad_) {
            s.stickX = p.x;
            s.stickY = p.y;
        }
    }
    keysPressed_ = 0;
    padPressed_ = 0;
    state_ = s;
}

KeyPadState KeyPadOf(const World& world) {
    if (const KeyPadInput* in = world.service<KeyPadInput>()) return in->state();
    return {};
}

} // namespace engine
