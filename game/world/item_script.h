#pragma once
// An item on a shop's shelf (or loose in the street): bought by walking through it with enough money.
#include "engine/core/field_traits.h"
#include "game/world/item_info.h"
#include "game/world/money.h"

namespace game {

class ItemScript : public engine::Component {
public:
    const ItemInfo* info = nullptr;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ItemScript>& t) { t.Field("info", &ItemScript::info); }

private:
    float rotToSec = 90;
    engine::Ref<engine::GameObject> parentParticle;
    uint64_t particleStamp = ~0ull; // the particle's pose stamp when its rotation was last set
    SpinTurn spin_;
};

} // namespace game
