#pragma once
// On the object with the character's animation state machine: the clips' events land here.
#include "engine/core/field_traits.h"

namespace game {

class CharacterStats;

class AnimationController : public engine::Component {
public:
    engine::Ref<CharacterStats> stats;

    void Awake() override;
    // Called by the push clip's event once the push into the truck is over: a rival sets off again.
    void CheckGameOver();

    static void Reflect(engine::TypeBuilder<AnimationController>& t) {
        t.Method("CheckGameOver", &AnimationController::CheckGameOver);
    }
};

} // namespace game
