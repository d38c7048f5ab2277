/*
 * Hands out and takes back game objects by PoolTag, so that a spawn normally reuses an inactive
 * copy instead of building one. Init has to run first: it copies the templates from StartGame,
 * indexes them in prefabs and fills one queue per kind. GetObject then takes the front copy of a
 * queue, or builds one when the queue is empty, and ReturnObject puts it back at the end. Ragdolls
 * bypass the queues: each request instantiates a new one, and a returned one is parked and not
 * handed out again.
 */
#include "game/flow/game_object_pool.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/flow/start_game.h"

namespace game {

engine::Ref<engine::GameObject>& PoolTemplates::ForTag(PoolTag tag) {
    // The position in this array is the numeric value of the tag, so the order must follow the
    // PoolTag enum: Item_Low_Donut is 6 and picks the seventh entry.
    engine::Ref<engine::GameObject>* fields[kPoolTagCount] = {
        &roamingAI,
        &ragdollPrefab,
        &moneyPrefab,
        &lowBoxPrefab,
        &midBoxPrefab,
        &highBoxPrefab,
        &item_Low_Donut_Prefab,
        &item_Low_Hamburger_Prefab,
        &item_Low_Burrito_Prefab,
        &item_Low_Pizza_Prefab,
        &item_Low_Shoe_Prefab,
        &item_Mid_Dog_Prefab,
        &item_Mid_Cat_Prefab,
        &item_Mid_Album_Prefab,
        &item_Mid_Banana_Prefab,
        &item_Mid_Cake_Prefab,
        &item_Mid_Pineapple_Prefab,
        &item_Mid_Shoe_Prefab,
        &item_High_Ring_Prefab,
        &item_High_Necklace_Prefab,
        &item_High_Guitar_Prefab,
        &item_High_Monitor_Prefab,
        &item_High_Sushi_Prefab,
    };
    return *fields[static_cast<int>(tag)];
}

namespace {
// Kinds in the order the pool lists them: pedestrians, ragdoll, the boxes, money, then the items.
std::vector<PoolTag> PrefabOrder() {
    std::vector<PoolTag> order = {PoolTag::RoamingAI, PoolTag::Ragdoll,  PoolTag::Box_Low,
                                  PoolTag::Box_Mid,   PoolTag::Box_High, PoolTag::Money};
    // Relies on the item tags being contiguous, 6 to 22; a kind placed outside that range would
    // get no prefabs entry and no queue.
    for (int t = static_cast<int>(PoolTag::Item_Low_Donut); t <= static_cast<int>(PoolTag::Item_High_Sushi);
         ++t)
        order.push_back(static_cast<PoolTag>(t));
    return order;
}
} // namespace

void GameObjectPool::Init(StartGame& sg) {
    for (int t = 0; t < kPoolTagCount; ++t)
        ForTag(static_cast<PoolTag>(t)) = sg.ForTag(static_cast<PoolTag>(t));
    for (PoolTag tag : PrefabOrder())
        prefabs[tag] = ForTag(tag);
    // Indexing the map creates an empty queue, so the kinds are present even when poolCount is 0
    // and nothing gets built.
    for (PoolTag tag : PrefabOrder())
        if (tag != PoolTag::Ragdoll) pool[tag];
    for (PoolTag tag : PrefabOrder()) {
        if (tag == PoolTag::Ragdoll || poolCount <= 0) continue;
        auto& q = pool[tag];
        for (int i = 0; i < poolCount; ++i)
            if (engine::GameObject* o = CreateNewObject(tag)) q.emplace_back(o);
    }
    FindUnuseableRagdoll();
}

engine::GameObject* GameObjectPool::CreateNewObject(PoolTag key) {
    engine::GameObject* tmpl = prefabs[key].get();
    if (!tmpl) {
        world().log().Error(engine::Cat("GameObjectPool: no template for ", PoolTagName(key)));
        return nullptr;
    }
    engine::GameObject* o = world().Instantiate(*tmpl, &transform());
    o->SetActive(false);
    return o;
}

engine::GameObject* GameObjectPool::GetObject(PoolTag key) {
    if (key == PoolTag::Ragdoll) {
        engine::GameObject* tmpl = prefabs[key].get();
        if (!tmpl) {
            world().log().Error("GameObjectPool: no ragdoll template");
            return nullptr;
        }
        return world().Instantiate(*tmpl);
    }
    auto& q = pool[key];
    // Copies destroyed with a scene while they were handed out never come back; skip any dead entry.
    while (!q.empty() && !q.front())
        q.pop_front();
    engine::GameObject* o = nullptr;
    if (q.empty()) {
        // An exhausted queue grows the pool by one copy. It is detached from the pool like a
        // reused one, but its position and rotation stay as Instantiate left them.
        o = CreateNewObject(key);
        if (!o) return nullptr;
        o->SetActive(true);
        o->transform().SetParent(nullptr);
    } else {
        o = q.front().get();
        q.pop_front();
        // The old placement is cleared while the copy is still inactive, so it wakes up at the
        // origin, unrotated.
        o->transform().SetParent(nullptr);
        o->transform().SetPosition(engine::Vector3::zero());
        o->transform().SetRotation(engine::Quaternion::identity());
        o->SetActive(true);
    }
    PrepareAgentForHandOut(*o);
    return o;
}

void GameObjectPool::ReturnObject(PoolTag key, engine::GameObject* o) {
    if (!o) return;
    if (key == PoolTag::Ragdoll) {
        o->SetActive(false);
        FindUnuseableRagdoll();
        o->transform().SetParent(unuseableRagdolls ? &unuseableRagdolls->transform() : nullptr);
        return;
    }
    o->transform().SetParent(&transform());
    // The key decides which queue receives the object, so it must be the one the object was taken
    // with.
    pool[key].emplace_back(o);
    PrepareAgentForReturn(*o);
    o->SetActive(false);
}

void GameObjectPool::FindUnuseableRagdoll() {
    // The search is repeated only while the reference is empty or its object has been destroyed,
    // as after a scene change.
    if (!unuseableRagdolls) unuseableRagdolls = world().FindWithTag("unuseableRagdolls");
}

} // namespace game

namespace game {

void GameObjectPool::PrepareAgentForHandOut(engine::GameObject& o) {
    if (auto* agent = o.GetComponent<engine::NavMeshAgent>()) {
        agent->SetEnabled(false);
        agent->SetVelocity(engine::Vector3::zero());
    }
}

void GameObjectPool::PrepareAgentForReturn(engine::GameObject& o) {
    if (auto* agent = o.GetComponent<engine::NavMeshAgent>()) {
        // PrepareAgentForHandOut does not touch isStopped, so a spawner cannot assume a reused
        // agent has the same flag as a new one.
        agent->isStopped = true;
        agent->SetVelocity(engine::Vector3::zero());
        agent->SetEnabled(false);
    }
}

} // namespace game
