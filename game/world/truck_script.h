#pragma once
// A truck: its delivered score, its docking spot, the loading view's camera path and its body.
#include "engine/core/field_traits.h"
#include "engine/core/saturating.h"

namespace game {

class TruckScript : public engine::Component {
public:
    int currentScore = 0;
    engine::Ref<engine::GameObject> dokingSpot;
    std::vector<engine::Ref<engine::GameObject>> camPosForSave;
    engine::Color bodyColor = engine::Color::white();
    engine::Ref<engine::GameObject> skin;
    engine::Ref<engine::GameObject> defaltSkin;

    // Dresses the truck in the skin template, or in the default body painted a random colour.
    void SkinInit(engine::GameObject* skinPrefab);
    void SavePurchased(int score) { currentScore = engine::AddSaturated(currentScore, score); }

    static void Reflect(engine::TypeBuilder<TruckScript>& t);
};

// The docking trigger of a truck: its owner walking in with a stack starts the load-up.
class DokingSpot : public engine::Component {
public:
    engine::Ref<TruckScript> truck;
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<DokingSpot>& t) { t.Field("truck", &DokingSpot::truck); }
};

} // namespace game
