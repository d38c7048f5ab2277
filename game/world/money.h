#pragma once
#include "engine/core/field_traits.h"

namespace game {

// Money lying in the town.
class Money : public engine::Component {
public:
    int money = 0;
    static void Reflect(engine::TypeBuilder<Money>& t) { t.Field("money", &Money::money); }
};

} // namespace game
