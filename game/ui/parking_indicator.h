#pragma once
// The arrow that turns toward the player's truck while the player carries items near the truck area.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

class CharacterStats;

class ParkingIndicator : public engine::Component {
public:
    // The arrow shows south of this world z (the trucks' side of the town).
    static constexpr float kTruckAreaZ = -28;

    engine::Ref<engine::GameObject> playerTruck; // set by Init
    engine::Ref<engine::GameObject> player;
    engine::Ref<CharacterStats> playerStats;
    engine::Ref<engine::Image> img;
    engine::Ref<engine::RectTransform> trans; // turned every frame; placed by the layout

    // Finds the player's truck.
    void Init();
    void Update() override;

    static engine::Vector2 Reposition(engine::Vector2 p);
    static void Reflect(engine::TypeBuilder<ParkingIndicator>& t);
};

} // namespace game
