#pragma once
// A truck: its delivered score, its docking spot, the loading view's camera path and its body.
#include "engine/core/field_traits.h"
#include "engine/core/saturating.h"
#include "engine/render/renderer.h"

namespace game {

class TruckScript : public engine::Component {
public:
    int currentScore = 0;
    engine::Ref<engine::GameObject> dokingSpot;
    std::vector<engine::Ref<engine::GameObject>> camPosForSave;
    engine::Color bodyColor = engine::Color::white();
    engine::Ref<engine::GameObject> skin;
    engine::Ref<engine::GameObject> defaltSkin;
    // The four colours that tell a stage's trucks apart, chosen to stay distinct under the common
    // colour-vision deficiencies; the first is the player's when it drives the default truck.
    std::vector<engine::Color> teamColors;
    // The colour of whoever owns the truck, set by SkinInit: on a rival's truck its body colour, on the
    // player's truck the team colour nearest the car skin's paint (the first with the default truck).
    // The player's character mark, its truck marker and the score displays use it.
    engine::Color ownerColor = engine::Color::white();
    // Painted in ownerColor by SkinInit (the docking bay, the marker).
    std::vector<engine::Ref<engine::MeshRenderer>> ownerParts;
    // Shown over the player's own truck only.
    engine::Ref<engine::GameObject> ownerMarker;

    // Dresses the truck in the skin template, or in the default body painted in a team colour that no
    // other truck of the stage wears yet (a random colour once the team colours run out).
    void SkinInit(engine::GameObject* skinPrefab);
    // SkinInit has run: ownerColor is set.
    bool dressed() const { return dressed_; }
    void SavePurchased(int score) { currentScore = engine::AddSaturated(currentScore, score); }

    static void Reflect(engine::TypeBuilder<TruckScript>& t);

private:
    // The game manager's player owns this truck.
    bool IsPlayers() const;
    engine::Color ChooseOwnerColor(bool paintedBySkin) const;
    bool dressed_ = false;
};

// The docking trigger of a truck: its owner walking in with a stack starts the load-up.
class DokingSpot : public engine::Component {
public:
    engine::Ref<TruckScript> truck;
    void OnTriggerEnter(engine::Collider& other) override;
    static void Reflect(engine::TypeBuilder<DokingSpot>& t) { t.Field("truck", &DokingSpot::truck); }
};

} // namespace game
