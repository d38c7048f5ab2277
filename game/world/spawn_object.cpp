/*
 * Fills a spot with a pooled object chosen by the spot's tag, and refills it some time after
 * SleepObject has emptied it. curType links the two steps: it names the pool the object came from
 * and must go back to.
 */
#include "game/world/spawn_object.h"

#include "game/flow/game_object_pool.h"
#include "game/flow/stage.h"

namespace game {

void SpawnObject::SpawnNewItem() {
    Stage* stage = Stage::Instance();
    // Chosen anew at each spawn, so a shelf may change its item. With no matching tag, or no stage
    // for an item tag, curType keeps its earlier value.
    if (CompareTag("Money"))
        curType = PoolTag::Money;
    else if (CompareTag("LowItem") && stage)
        curType = stage->RandLow();
    else if (CompareTag("MidItem") && stage)
        curType = stage->RandMid();
    else if (CompareTag("HighItem") && stage)
        curType = stage->RandHigh();
    GameObjectPool* pool = GameObjectPool::Instance(world());
    if (!pool) return;
    engine::GameObject* o = pool->GetObject(curType);
    myObject = o;
    if (!o) return;
    o->transform().SetParent(&transform(), false);
    o->transform().SetLocalPosition(engine::Vector3::zero());
}

void SpawnObject::SleepObject() {
    // Set even when the spot holds nothing, so an empty spot also gets a spawn after the delay.
    isRespawnDelay = true;
    if (GameObjectPool* pool = GameObjectPool::Instance(world()); pool && myObject)
        pool->ReturnObject(curType, myObject.get());
    myObject = nullptr;
}

void SpawnObject::Update() {
    if (!isRespawnDelay) return;
    timer += world().deltaTime();
    if (timer > delay) {
        isRespawnDelay = false;
        timer = 0;
        SpawnNewItem();
    }
}

} // namespace game
