#pragma once
// A truck: its delivered score, its docking spot and its body.
#include "engine/core/field_traits.h"

namespace game {

class TruckScript : public engine::Component {
public:
    int currentScore = 0;
    engine::Color truckColor = engine::Color::white();

    // Puts the skin template's body on the truck (null: the default body).
    void SkinInit(engine::GameObject* skin) {
        skinnedWith = skin;
        skinInits++;
    }
    engine::Ref<engine::GameObject> skinnedWith;
    int skinInits = 0;

    static void Reflect(engine::TypeBuilder<TruckScript>& t) {
        t.Field("currentScore", &TruckScript::currentScore).Field("truckColor", &TruckScript::truckColor);
    }
};

} // namespace game
