#pragma once
// The common base of the player's, the rivals' and the pedestrians' behaviours, with the animation
// parameters they share.
#include "engine/core/field_traits.h"

namespace engine {
class Rigidbody;
}

namespace game {

class CharacterStats;

class UnitBehaviour : public engine::Component {
public:
    engine::Ref<engine::Component> animator; // the animation state machine on the model below
    engine::Ref<CharacterStats> stats;
    engine::Color meshColor = engine::Color::white();

    virtual void Init() {}
    void CrushInit();
    void setMoveAnimation();
    void setIdleAnimation();
    void SetWinAnimation();
    void SetDeafeatAnimation();

    static void Reflect(engine::TypeBuilder<UnitBehaviour>& t);

protected:
    // Looks up the stats on the object and the animation state machine below it.
    void FindParts();
    // A crushed character's body leaves its agent for the push: it slides over the street at the height
    // it stands at. Characters do not collide with the ground, so a body free to move up or down would
    // be driven under the street (or into the air) by any contact with a slope in it, off the walkable
    // mesh where its agent, switched back on, could never walk again.
    static void LooseForPush(engine::Rigidbody* body);
};

} // namespace game
