#pragma once
// A rival's behaviour.
#include "game/characters/unit_behaviour.h"

namespace game {

class AiBehaviour : public UnitBehaviour {
public:
    bool isCrush = false;
    int inits = 0;

    void Awake() override;
    void Init() override { inits++; }

    static void Reflect(engine::TypeBuilder<AiBehaviour>& t) {
        t.Base<UnitBehaviour>().Field("isCrush", &AiBehaviour::isCrush);
    }
};

} // namespace game
