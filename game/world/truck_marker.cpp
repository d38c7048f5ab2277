/*
 * Animates an object around the resting place taken once in Awake; each frame's bob is added to
 * that place and not to the last position, so no drift builds up.
 */
#include "game/world/truck_marker.h"

#include "engine/core/world.h"

#include <cmath>

namespace game {

void TruckMarker::Reflect(engine::TypeBuilder<TruckMarker>& t) {
    t.Field("bobHeight", &TruckMarker::bobHeight)
        .Field("bobPeriod", &TruckMarker::bobPeriod)
        .Field("spinSpeed", &TruckMarker::spinSpeed);
}

void TruckMarker::Awake() {
    rest_ = transform().localPosition();
}

void TruckMarker::Update() {
    const float dt = world().deltaTime();
    clock_ += dt;
    // A bobPeriod of zero or less holds the marker at its resting height and avoids the division.
    const float phase = bobPeriod > 0 ? clock_ / bobPeriod * 2.0f * engine::kPi : 0.0f;
    transform().SetLocalPosition(rest_ + engine::Vector3{0, 0.5f * bobHeight * std::sin(phase), 0});
    transform().SetRotation(engine::Quaternion::Euler(0, spinSpeed * dt, 0) * transform().rotation());
}

} // namespace game
