#pragma once
// The common base of the player's, the rivals' and the pedestrians' behaviours.
#include "engine/core/field_traits.h"

namespace game {

class CharacterStats;

class UnitBehaviour : public engine::Component {
public:
    engine::Ref<CharacterStats> stats;
    engine::Color meshColor = engine::Color::white();

    virtual void Init() {}

    static void Reflect(engine::TypeBuilder<UnitBehaviour>& t);
};

} // namespace game
