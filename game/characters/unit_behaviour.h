#pragma once
// The common base of the player's, the rivals' and the pedestrians' behaviours, with the animation
// parameters they share.
#include "engine/core/field_traits.h"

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
};

} // namespace game
