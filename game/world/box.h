#pragma once
// A box standing for a bought item: on a carried stack, on a truck, or scattered after a crush (then it
// turns back into an item where it lies, 5 seconds later).
#include "engine/core/field_traits.h"
#include "game/flow/pool_tag.h"
#include "game/world/item_info.h"

namespace game {

// The box pool of a value class: Low to Box_Low, Mid to Box_Mid, High to Box_High.
PoolTag BoxTagFor(ItemValue value);

class Box : public engine::Component {
public:
    const ItemInfo* itemInfo = nullptr;
    // Shared by all boxes: the object tagged "itemspot" under which loose items lie.
    static inline engine::Ref<engine::GameObject> itemParent;

    void Init(const ItemInfo* info) { itemInfo = info; }
    void BoxToItem() { backToPool = true; }
    bool waitingToTurn() const { return backToPool; }
    void Update() override;

    static void Reflect(engine::TypeBuilder<Box>& t) { t.Field("itemInfo", &Box::itemInfo); }

private:
    bool backToPool = false;
    float timer = 0;
    float disableTime = 5;
};

} // namespace game
