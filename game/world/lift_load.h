#pragma once
// The carried-stack holder of a character.
#include "engine/core/field_traits.h"
#include "game/world/item_info.h"

namespace game {

class LiftLoad : public engine::Component {
public:
    std::vector<const ItemInfo*> purchased;
    // A box of the item's value class goes onto the visible stack.
    void LiftPurchased(const ItemInfo& item) { purchased.push_back(&item); }
    static void Reflect(engine::TypeBuilder<LiftLoad>&) {}
};

} // namespace game
