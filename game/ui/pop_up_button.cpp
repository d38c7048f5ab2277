/*
 * Pulses an element's scale, with the timer and the direction kept as state between frames.
 */
#include "game/ui/pop_up_button.h"

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace game {

void PopUpButton::Reflect(engine::TypeBuilder<PopUpButton>& t) {
    t.Field("popButton", &PopUpButton::popButton).Field("cycle", &PopUpButton::cycle);
}

void PopUpButton::SetIsActivatePopup(bool on) {
    isActivate = on;
    if (!on && popButton) popButton->transform().SetLocalScale({1, 1, 1});
}

void PopUpButton::Update() {
    if (!isActivate) return;
    timer += world().deltaTime();
    if (timer > cycle) {
        timer = 0;
        isSizeDown = !isSizeDown;
    }
    const float a = isSizeDown ? 1.2f : 1.0f;
    const float b = isSizeDown ? 1.0f : 1.2f;
    // With cycle 0.5 and timer 0.25, t is 0.5 and both directions give 1.1. A cycle of zero or
    // less skips the division and shows the end value.
    const float t = cycle > 0 ? engine::Clamp01(timer / cycle) : 1.0f;
    const float s = a + (b - a) * t;
    if (popButton) popButton->transform().SetLocalScale({s, s, s});
}

} // namespace game
