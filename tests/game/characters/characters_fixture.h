/*
 * Gives character tests a walkable 60 by 60 yard, and helpers that place rivals, a player and
 * pedestrians on it. SetUp must have run before MakePlayer, which hands the MultiTouch created
 * there to the controller. After that, time passes only through world.Step, directly or in Run.
 * The pedestrian fixture adds the pool templates that walkers and ragdolls are made from, and a
 * spawner that draws on them.
 */
#pragma once
// Characters on a walkable yard: the world fixture plus navigation and a ground to build it from.
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/player_controller.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "game/input/multi_touch.h"
#include "game/world/world_fixture.h"

namespace gametest {

constexpr float kDt = 1.0f / 60;

class CharactersFixture : public WorldFixture {
protected:
    std::unique_ptr<Navigation> nav;
    MultiTouch* touch = nullptr;

    void SetUp() override {
        nav = std::make_unique<Navigation>(world);
        WorldFixture::SetUp();
        GameObject* yard = world.CreateGameObject("Yard");
        GameObject* ground = world.CreateGameObject("Ground", &yard->transform());
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height the
        // tests place characters at.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
        yard->AddComponent<NavMeshSurface>()->agentRadius = 0.4f;
        touch = world.CreateGameObject("Main Camera")->AddComponent<MultiTouch>();
        world.Step(kDt);
    }
    // The order is spelled out because a derived class's members are destroyed before its base's:
    // left alone, nav would go first and the inherited physics would outlive it.
    ~CharactersFixture() override {
        physics.reset();
        nav.reset();
    }

    // The agent is added before AiBehaviour, so it is already on the object when the behaviour
    // arrives. The truck is left unset: callers assign it and then call Init themselves.
    CharacterStats* MakeRival(const std::string& name, UnitStats* kind, Vector3 at) {
        CharacterStats* s = MakeCarrier(name, kind, at);
        auto* agent = s->gameObject().AddComponent<NavMeshAgent>();
        agent->radius = 0.4f;
        agent->acceleration = 30;
        s->gameObject().AddComponent<AiBehaviour>();
        return s;
    }
    PlayerController* MakePlayer(Vector3 at) {
        CharacterStats* s = MakeCarrier("Player", &playerKind, at);
        s->gameObject().AddComponent<NavMeshAgent>()->radius = 0.4f;
        auto* pc = s->gameObject().AddComponent<PlayerController>();
        pc->multiTouch = touch;
        gm->player = &s->gameObject();
        return pc;
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest whole frame: 1.05 s gives 63 steps. Plain truncation
        // could lose a frame when the float quotient lands just under a whole number.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
            world.Step(kDt);
    }
};

// The yard with pedestrians in the pool, ragdolls for those knocked down, and spawners that send them out.
class PedestriansFixture : public CharactersFixture {
protected:
    // The stats, agent and behaviour go on the templates, not on single pedestrians, so a test can
    // take a walker from the pool and use it at once.
    void ConfigureTemplates() override {
        GameObject* walker = templates[static_cast<int>(PoolTag::RoamingAI)];
        walker->SetLayer(world.layers().AddLayer("Unit"));
        walker->AddComponent<CharacterStats>()->stats = &walkerKind;
        walker->AddComponent<NavMeshAgent>();
        walker->AddComponent<RoamingAiBehaviour>();
        GameObject* ragdoll = templates[static_cast<int>(PoolTag::Ragdoll)];
        GameObject* spine = world.CreateGameObject("spine", &ragdoll->transform());
        auto* body = spine->AddComponent<Rigidbody>();
        spine->AddComponent<SphereCollider>();
        ragdoll->AddComponent<AiRagdoll>()->spine = body;
        GameObject* parking = world.CreateGameObject("Parked");
        parking->SetTag("unuseableRagdolls");
    }
    // A spawner of at most `maxNum` pedestrians, one each `delay` seconds, into one zone beside the origin.
    SpawnRoamingAI* MakeSpawner(int maxNum, float delay) {
        auto* sp = world.CreateGameObject("Spawner")->AddComponent<SpawnRoamingAI>();
        sp->maxNum = maxNum;
        sp->delay = delay;
        GameObject* zone = world.CreateGameObject("Zone");
        zone->transform().SetPosition({2, 0, 2});
        sp->aiSpawnZone = {zone};
        return sp;
    }
    // How many of a spawner's pedestrians are out walking.
    static int Walking(const SpawnRoamingAI& sp) {
        // Looks only below the spawner's own object, and adds 1 for each pedestrian active in the
        // hierarchy, so a knocked-down one no longer counts.
        int n = 0;
        for (RoamingAiBehaviour* w : sp.gameObject().GetComponentsInChildren<RoamingAiBehaviour>())
            n += w->gameObject().activeInHierarchy();
        return n;
    }
};

} // namespace gametest
