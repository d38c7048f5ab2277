/*
 * Draws the virtual joystick from the touch input's state. Each frame Update picks one of three
 * cases: hidden at once, fully shown and placed under the finger, or fading. The result is held in
 * `shown_`, which Paint then turns into opacity for both images. Place runs only while a finger
 * steers, so the stick fades where it was last held.
 */
#include "game/ui/joystick_view.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/game_manager.h"
#include "game/input/multi_touch.h"

#include <algorithm>

namespace game {

void JoystickView::Reflect(engine::TypeBuilder<JoystickView>& t) {
    t.Field("multiTouch", &JoystickView::multiTouch)
        .Field("ring", &JoystickView::ring)
        .Field("knob", &JoystickView::knob)
        .Field("ringImage", &JoystickView::ringImage)
        .Field("knobImage", &JoystickView::knobImage)
        .Field("ringAlpha", &JoystickView::ringAlpha)
        .Field("knobAlpha", &JoystickView::knobAlpha)
        .Field("fadeTime", &JoystickView::fadeTime);
}

void JoystickView::Place() {
    auto* area = gameObject().GetComponent<engine::RectTransform>();
    if (!area || !ring || !knob) return;
    engine::Vector2 origin, finger;
    // Both points are converted before anything moves, so a failure leaves ring and knob together
    // where they were.
    if (!area->ScreenToLocal(multiTouch->StickOrigin(), origin) ||
        !area->ScreenToLocal(multiTouch->StickFinger(), finger))
        return;
    ring->anchoredPosition = origin;
    // The knob stays inside the ring: at most the ring's radius from its centre.
    const float radius = ring->sizeDelta.x * 0.5f;
    engine::Vector2 pull = finger - origin;
    // With a radius of 100, a pull of (300, 0) is scaled by a third to (100, 0): the direction is
    // kept and only the length is cut.
    if (const float m = pull.magnitude(); m > radius) pull = pull * (radius / m);
    knob->anchoredPosition = origin + pull;
}

void JoystickView::Paint() {
    auto paint = [this](engine::Image* img, float alpha) {
        if (!img) return;
        img->color.a = alpha * shown_;
        img->SetEnabled(shown_ > 0);
    };
    paint(ringImage.get(), ringAlpha);
    paint(knobImage.get(), knobAlpha);
}

void JoystickView::Update() {
    // The scene is searched at most once, not on each frame without a result.
    if (!multiTouch && !lookedUp_) {
        multiTouch = world().FindObjectOfType<MultiTouch>();
        lookedUp_ = true;
    }
    const GameManager* gm = GameManager::GM();
    const bool play = gm && gm->State() == GameState::Play && !world().timeHeld();
    if (!multiTouch || multiTouch->KeyPadSteers() || !play) {
        shown_ = 0; // keys and pads steer without it; outside play nothing steers
    } else if (multiTouch->FingerSteers()) {
        shown_ = 1;
        Place();
    } else {
        // With a fadeTime of 0.25 a frame of 0.05 seconds takes off 0.2, so the fade lasts five
        // such frames. A fadeTime of 0 hides at once and avoids the division.
        shown_ = fadeTime > 0 ? std::max(0.0f, shown_ - world().deltaTime() / fadeTime) : 0;
    }
    Paint();
}

} // namespace game
