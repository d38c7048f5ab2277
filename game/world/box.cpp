/*
 * Turns a scattered box into a loose item: once BoxToItem has set the flag, Update counts the
 * delay, puts an item from the pool in the box's place and returns the box to its own pool.
 */
#include "game/world/box.h"

#include "engine/physics/rigidbody.h"
#include "game/flow/game_object_pool.h"

namespace game {

PoolTag BoxTagFor(ItemValue value) {
    switch (value) {
    case ItemValue::Low:
        return PoolTag::Box_Low;
    case ItemValue::Mid:
        return PoolTag::Box_Mid;
    case ItemValue::High:
        return PoolTag::Box_High;
    }
    // Reached only by a number outside the enum, such as a cast 7.
    return PoolTag::Box_Low;
}

void Box::Update() {
    if (!backToPool) return;
    timer += world().deltaTime();
    if (!(timer > disableTime)) return;
    timer = 0;
    // Cleared before the checks below, so a box without a record is not tried again each frame.
    backToPool = false;
    GameObjectPool* pool = GameObjectPool::Instance(world());
    if (!pool || !itemInfo) return;
    if (engine::GameObject* item = pool->GetObject(itemInfo->poolTag)) {
        item->transform().SetPosition(transform().position());
        if (!itemParent) itemParent = world().FindWithTag("itemspot");
        if (itemParent) item->transform().SetParent(&itemParent->transform(), true);
    }
    // A box taken from the pool again stays frozen until its constraints are changed.
    if (auto* rb = GetComponent<engine::Rigidbody>())
        rb->constraints = engine::RigidbodyConstraints::FreezeAll;
    pool->ReturnObject(BoxTagFor(itemInfo->value), &gameObject());
}

} // namespace game
