/*
 * Maps SDL key and controller events to the engine's own Key and PadButton values and passes them
 * to KeyPadInput, which keeps all the state; nothing is remembered here. The two lookup functions
 * answer nullopt for whatever the game does not read. The returned bool tells the caller whether
 * the event is used up or still open to other handlers.
 */
#include "engine/input/sdl_key_pad.h"

#include "engine/input/key_pad_input.h"

#include <SDL_gamecontroller.h>
#include <optional>

namespace engine {

namespace {
std::optional<Key> KeyOf(const SDL_Keysym& k) {
    switch (k.scancode) {
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_D:
        return Key::D;
    // Both Enter keys feed the same Key, so the game cannot tell them apart.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        // With nullopt the event counts as unread, and FeedSdlKeyPadEvent hands it back with
        // false.
        if (k.mod & KMOD_ALT) return std::nullopt; // the window's full-screen switch
        return Key::Enter;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_P:
        return Key::P;
    default:
        return std::nullopt;
    }
}

// Takes the raw button byte of the event; sticks' clicks, shoulders and the guide button end in
// the default case.
std::optional<PadButton> ButtonOf(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DPadRight;
    default:
        return std::nullopt;
    }
}
} // namespace

bool FeedSdlKeyPadEvent(KeyPadInput& input, const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        std::optional<Key> k = KeyOf(e.key.keysym);
        // A key without a mapping stays available to the caller.
        if (!k) return false;
        if (e.type == SDL_KEYDOWN)
            input.KeyDown(*k); // a held key's repeats change nothing
        else
            input.KeyUp(*k);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        std::optional<PadButton> b = ButtonOf(e.cbutton.button);
        // Unlike an unmapped key, an unmapped pad button is reported as used, though nothing
        // reaches the input.
        if (!b) return true;
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
            input.PadButtonDown(e.cbutton.which, *b);
        else
            input.PadButtonUp(e.cbutton.which, *b);
        return true;
    }
    // The event carries one axis at a time, so x and y arrive separately and the input keeps the
    // other value. Right stick and trigger motion is swallowed.
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            input.PadStickX(e.caxis.which, e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            input.PadStickY(e.caxis.which, e.caxis.value);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        // For a removal, which is the instance id, the same number that button and axis events
        // carry, so it finds the right pad.
        input.PadRemoved(e.cdevice.which);
        return false;
    default:
        return false;
    }
}

} // namespace engine
