#pragma once
// Ready-made inactive copies of every frequently spawned kind of object, so that spawning during play
// is a dequeue and an activation. One pool for the whole run; it survives scene loads.
#include "engine/core/field_traits.h"
#include "game/flow/pool_tag.h"
#include "game/flow/singleton.h"

#include <deque>
#include <map>

namespace game {

class StartGame;

// The 23 template fields, in kind order, shared by StartGame and the pool.
struct PoolTemplates {
    engine::Ref<engine::GameObject> roamingAI, ragdollPrefab, moneyPrefab, lowBoxPrefab, midBoxPrefab,
        highBoxPrefab, item_Low_Donut_Prefab, item_Low_Hamburger_Prefab, item_Low_Burrito_Prefab,
        item_Low_Pizza_Prefab, item_Low_Shoe_Prefab, item_Mid_Dog_Prefab, item_Mid_Cat_Prefab,
        item_Mid_Album_Prefab, item_Mid_Banana_Prefab, item_Mid_Cake_Prefab, item_Mid_Pineapple_Prefab,
        item_Mid_Shoe_Prefab, item_High_Ring_Prefab, item_High_Necklace_Prefab, item_High_Guitar_Prefab,
        item_High_Monitor_Prefab, item_High_Sushi_Prefab;

    // The template field of a kind.
    engine::Ref<engine::GameObject>& ForTag(PoolTag tag);
    template <class T>
    static void ReflectInto(engine::TypeBuilder<T>& t);
};

class GameObjectPool : public Singleton<GameObjectPool>, public PoolTemplates {
public:
    std::map<PoolTag, std::deque<engine::Ref<engine::GameObject>>> pool;
    std::map<PoolTag, engine::Ref<engine::GameObject>> prefabs;
    engine::Ref<engine::GameObject> unuseableRagdolls;

    static GameObjectPool* Instance(engine::World& world) {
        return Singleton<GameObjectPool>::Instance(world, "GameObjectPool");
    }

    void Init(StartGame& sg);
    engine::GameObject* GetObject(PoolTag key);
    void ReturnObject(PoolTag key, engine::GameObject* o);
    int poolCountSetting() const { return poolCount; }
    void SetPoolCount(int n) { poolCount = n; }

    static void Reflect(engine::TypeBuilder<GameObjectPool>& t) { PoolTemplates::ReflectInto(t); }

private:
    engine::GameObject* CreateNewObject(PoolTag key);
    // A pedestrian's navigation agent is off while it waits in the pool and when it is handed out (its
    // spawner turns it on).
    static void PrepareAgentForHandOut(engine::GameObject& o);
    static void PrepareAgentForReturn(engine::GameObject& o);
    void FindUnuseableRagdoll();
    int poolCount = 40;
};

template <class T>
void PoolTemplates::ReflectInto(engine::TypeBuilder<T>& t) {
    t.Field("roamingAI", &T::roamingAI)
        .Field("ragdollPrefab", &T::ragdollPrefab)
        .Field("moneyPrefab", &T::moneyPrefab)
        .Field("lowBoxPrefab", &T::lowBoxPrefab)
        .Field("midBoxPrefab", &T::midBoxPrefab)
        .Field("highBoxPrefab", &T::highBoxPrefab)
        .Field("item_Low_Donut_Prefab", &T::item_Low_Donut_Prefab)
        .Field("item_Low_Hamburger_Prefab", &T::item_Low_Hamburger_Prefab)
        .Field("item_Low_Burrito_Prefab", &T::item_Low_Burrito_Prefab)
        .Field("item_Low_Pizza_Prefab", &T::item_Low_Pizza_Prefab)
        .Field("item_Low_Shoe_Prefab", &T::item_Low_Shoe_Prefab)
        .Field("item_Mid_Dog_Prefab", &T::item_Mid_Dog_Prefab)
        .Field("item_Mid_Cat_Prefab", &T::item_Mid_Cat_Prefab)
        .Field("item_Mid_Album_Prefab", &T::item_Mid_Album_Prefab)
        .Field("item_Mid_Banana_Prefab", &T::item_Mid_Banana_Prefab)
        .Field("item_Mid_Cake_Prefab", &T::item_Mid_Cake_Prefab)
        .Field("item_Mid_Pineapple_Prefab", &T::item_Mid_Pineapple_Prefab)
        .Field("item_Mid_Shoe_Prefab", &T::item_Mid_Shoe_Prefab)
        .Field("item_High_Ring_Prefab", &T::item_High_Ring_Prefab)
        .Field("item_High_Necklace_Prefab", &T::item_High_Necklace_Prefab)
        .Field("item_High_Guitar_Prefab", &T::item_High_Guitar_Prefab)
        .Field("item_High_Monitor_Prefab", &T::item_High_Monitor_Prefab)
        .Field("item_High_Sushi_Prefab", &T::item_High_Sushi_Prefab);
}

} // namespace game
