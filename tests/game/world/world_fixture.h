#pragma once
// A stage-sized fixture for pickups, stacks and trucks: physics, a pool with real box templates, a
// game manager in play and a stage with one kind per value class.
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_fixture.h"
#include "game/world/box.h"
#include "game/world/item_script.h"
#include "game/world/lift_load.h"
#include "game/world/money.h"
#include "game/world/spawn_object.h"
#include "game/world/truck_script.h"

namespace gametest {

class WorldFixture : public GameTest {
protected:
    std::unique_ptr<PhysicsWorld> physics;
    GameManager* gm = nullptr;
    Stage* stage = nullptr;
    GameObjectPool* pool = nullptr;
    ItemInfo low, mid, high;
    UnitStats playerKind, rivalKind, walkerKind;

    void SetUp() override {
        physics = std::make_unique<PhysicsWorld>(world);
        low.value = ItemValue::Low, low.price = 10, low.itemScore = 3, low.poolTag = PoolTag::Item_Low_Donut;
        mid.value = ItemValue::Mid, mid.price = 20, mid.itemScore = 6, mid.poolTag = PoolTag::Item_Mid_Cat;
        high.value = ItemValue::High, high.price = 40, high.itemScore = 12,
        high.poolTag = PoolTag::Item_High_Ring;
        playerKind.type = UnitType::Player;
        playerKind.speed = 6;
        playerKind.stunTime = 2;
        rivalKind.type = UnitType::Ai;
        rivalKind.speed = 5;
        rivalKind.stunTime = 2;
        walkerKind.type = UnitType::Ai;

        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        GameObject* so = world.CreateGameObject("Stage");
        so->SetTag("Stage");
        stage = so->AddComponent<Stage>();
        stage->goalScore = 1000;
        stage->lowValues = {PoolTag::Item_Low_Donut};
        stage->MidValues = {PoolTag::Item_Mid_Cat};
        stage->HighValues = {PoolTag::Item_High_Ring};
        gm->curStageInfo = stage;
        MakeTemplates();
        ConfigureTemplates();
        GameObject* boot = world.CreateGameObject("Boot");
        boot->SetActive(false);
        auto* sg = boot->AddComponent<StartGame>();
        for (int t = 0; t < kPoolTagCount; ++t)
            sg->ForTag(static_cast<PoolTag>(t)) = templates[t];
        pool = GameObjectPool::Instance(world);
        pool->SetPoolCount(4);
        pool->Init(*sg);
        world.Step(1.0f / 60); // the manager's first frame (it reads the save and sets Start)
        gm->SetState(GameState::Play);
    }
    // The physics service goes before the world that its colliders live in.
    ~WorldFixture() override { physics.reset(); }

    // Box templates: origin at the bottom face, sizes by value class; items with a trigger and info.
    void MakeTemplates() {
        for (int t = 0; t < kPoolTagCount; ++t) {
            auto tag = static_cast<PoolTag>(t);
            GameObject* root = world.CreateTemplate(std::string("T-") + PoolTagName(tag));
            templates[t] = root;
            if (tag == PoolTag::Box_Low || tag == PoolTag::Box_Mid || tag == PoolTag::Box_High) {
                float size = tag == PoolTag::Box_Low ? 0.5f : tag == PoolTag::Box_Mid ? 0.7f : 0.9f;
                root->AddComponent<Box>();
                auto* rb = root->AddComponent<Rigidbody>();
                rb->isKinematic = true;
                auto* col = root->AddComponent<BoxCollider>();
                col->size = {size, size, size};
                col->center = {0, size / 2, 0};
                GameObject* carton = world.CreateGameObject("Carton", &root->transform());
                carton->transform().SetLocalPosition({0, size / 2, 0});
                carton->transform().SetLocalScale({size, size, size});
                carton->AddComponent<MeshRenderer>()->mesh = "cube";
            } else if (tag == PoolTag::Money) {
                root->SetLayer(world.layers().AddLayer("Money"));
                root->AddComponent<Money>()->money = 15;
                root->AddComponent<SphereCollider>()->isTrigger = true;
            } else if (tag >= PoolTag::Item_Low_Donut) {
                auto* item = root->AddComponent<ItemScript>();
                item->info = tag == PoolTag::Item_Low_Donut ? &low
                             : tag == PoolTag::Item_Mid_Cat ? &mid
                                                            : &high;
                root->AddComponent<SphereCollider>()->isTrigger = true;
            }
        }
    }

    // Fixtures add to the templates here, before the pool makes its copies.
    virtual void ConfigureTemplates() {}

    // A character on the layer "Unit" with a tray (collider on "Tray" and a LiftLoad) at chest height.
    CharacterStats* MakeCarrier(const std::string& name, const UnitStats* kind, Vector3 at) {
        GameObject* o = world.CreateGameObject(name);
        o->SetLayer(world.layers().AddLayer("Unit"));
        o->transform().SetPosition(at);
        if (kind->type == UnitType::Player) o->SetTag("Player");
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        o->AddComponent<CapsuleCollider>();
        auto* s = o->AddComponent<CharacterStats>();
        s->stats = kind;
        s->speed = kind->speed; // set after creation here, as a scene would have before it
        GameObject* tray = world.CreateGameObject("Tray", &o->transform());
        tray->SetLayer(world.layers().AddLayer("Tray"));
        tray->transform().SetLocalPosition({0, 1, 0.5f});
        auto* tc = tray->AddComponent<BoxCollider>();
        tc->size = {0.8f, 0.2f, 0.8f};
        tray->AddComponent<LiftLoad>();
        return s;
    }
    TruckScript* MakeTruck(const std::string& name, Vector3 at) {
        GameObject* t = world.CreateGameObject(name);
        t->transform().SetPosition(at);
        auto* truck = t->AddComponent<TruckScript>();
        GameObject* bed = world.CreateGameObject("Bed", &t->transform());
        bed->AddComponent<BoxCollider>()->size = {2, 0.2f, 4};
        bed->AddComponent<LiftLoadTruck>();
        GameObject* spot = world.CreateGameObject("Spot", &t->transform());
        spot->transform().SetLocalPosition({0, 0, 4});
        truck->dokingSpot = spot;
        auto* trigger = spot->AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        // A rival stopping within 1 of the spot is inside; one starting 2 in front of it is not.
        trigger->size = {2, 2, 2};
        spot->AddComponent<DokingSpot>()->truck = truck;
        return truck;
    }
    LiftLoad* Lift(CharacterStats* s) { return s->GetComponentInChildren<LiftLoad>(); }
    int TruckBoxes(TruckScript* t) {
        int n = 0;
        for (Box* b : t->gameObject().GetComponentsInChildren<Box>())
            n += b != nullptr;
        return n;
    }
    Collider& ColliderOf(CharacterStats* s) { return *s->GetComponent<CapsuleCollider>(); }

    GameObject* templates[kPoolTagCount] = {};
};

} // namespace gametest
