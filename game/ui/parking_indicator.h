#pragma once
// The arrow that points the player to its truck.
#include "engine/core/field_traits.h"

namespace game {

class ParkingIndicator : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> playerTruck;
    void Init();
    static void Reflect(engine::TypeBuilder<ParkingIndicator>& t) {
        t.Field("player", &ParkingIndicator::player);
    }
};

} // namespace game
