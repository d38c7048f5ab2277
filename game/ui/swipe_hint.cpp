/*
 * Slides an arrow to the right from its first position while it fades, starting over each time the
 * wrapped timer passes period.
 */
#include "game/ui/swipe_hint.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace game {

void SwipeHint::Reflect(engine::TypeBuilder<SwipeHint>& t) {
    t.Field("arrow", &SwipeHint::arrow)
        .Field("arrowImg", &SwipeHint::arrowImg)
        .Field("distance", &SwipeHint::distance)
        .Field("period", &SwipeHint::period);
}

void SwipeHint::Update() {
    if (!arrow || !(period > 0)) return;
    if (!started) {
        // Read once: read every frame, the start would already contain the slide and the arrow
        // would drift away.
        startX = arrow->anchoredPosition.x;
        started = true;
    }
    timer = std::fmod(timer + world().deltaTime(), period);
    const float t = timer / period;
    // Fast start, slow end: at t = 0.5 the arrow has covered 0.75 of distance (165 of 220) and
    // alpha is 0.75.
    const float eased = 1 - (1 - t) * (1 - t);
    arrow->SetAnchoredPosition({startX + distance * eased, arrow->anchoredPosition.y});
    if (arrowImg) arrowImg->color.a = 1 - t * t;
}

} // namespace game
