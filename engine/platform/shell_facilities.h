#pragma once
// Everything the window shell hangs off a world: the screen, touch, key and pad input, the render world, the
// UI, sound and vibration. Attach them in this order (the UI reads the touch list the input makes at the
// start of the frame); the world must outlive them.
#include "engine/audio/audio_device.h"
#include "engine/audio/vibration.h"
#include "engine/input/key_pad_input.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_system.h"

namespace engine {

struct ShellFacilities {
    explicit ShellFacilities(Log& log) : audio(log) {}
    Screen screen;
    TouchInput touch;
    KeyPadInput keyPad;
    RenderWorld render;
    UiSystem ui;
    UiFocus focus;
    AudioDevice audio;
    Vibration vibration;

    void Attach(World& world);
    void Detach();
    ~ShellFacilities() { Detach(); }

private:
    World* world_ = nullptr;
};

} // namespace engine
