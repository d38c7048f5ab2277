#pragma once
// The player's character: steered by the joystick, dressed in the selected skin.
#include "game/characters/unit_behaviour.h"

namespace game {

class PlayerController : public UnitBehaviour {
public:
    // Dresses the player in the skin template (null: the default body).
    void Init(engine::GameObject* skin) {
        dressedIn = skin;
        inits++;
    }
    engine::Ref<engine::GameObject> dressedIn;
    int inits = 0;

    static void Reflect(engine::TypeBuilder<PlayerController>& t) { t.Base<UnitBehaviour>(); }
};

} // namespace game
