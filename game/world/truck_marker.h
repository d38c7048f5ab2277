#pragma once
// The marker over the player's own truck: it bobs up and down and turns, so that the eye finds it.
#include "engine/core/field_traits.h"

namespace game {

class TruckMarker : public engine::Component {
public:
    float bobHeight = 0.5f; // world units, from the lowest to the highest point
    float bobPeriod = 1.4f; // seconds for one bob
    float spinSpeed = 90;   // degrees per second about the world up axis

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<TruckMarker>& t);

private:
    engine::Vector3 rest_;
    float clock_ = 0;
};

} // namespace game
