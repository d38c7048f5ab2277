#pragma once
// A world with navigation (and physics, as the game has both), and a small walled yard to walk in.
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "engine/nav/register.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace navtest {

using namespace engine;

inline const TypeRegistry& Registry() {
    static const TypeRegistry* reg = [] {
        auto* r = new TypeRegistry;
        RegisterPhysicsTypes(*r);
        RegisterNavTypes(*r);
        return r;
    }();
    return *reg;
}

constexpr float kDt = 1.0f / 60.0f;

class NavTest : public ::testing::Test {
protected:
    NavTest() : world(Registry()) {
        world.log().SetSink([this](LogLevel l, std::string_view t) {
            if (l != LogLevel::Info) logs.push_back(std::string(t));
        });
        nav = std::make_unique<Navigation>(world);
        physics = std::make_unique<PhysicsWorld>(world);
    }
    ~NavTest() override {
        physics.reset();
        nav.reset();
    }

    // A ground of size x size with its top at y = 0, under a surface object that builds the mesh.
    GameObject* Yard(float size = 30) {
        surface = world.CreateGameObject("Stage");
        GameObject* g = world.CreateGameObject("Ground", &surface->transform());
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {size, 1, size};
        return surface;
    }
    // A building: a box obstacle standing on the ground.
    GameObject* Wall(const std::string& name, Vector3 center, Vector3 size) {
        GameObject* w = world.CreateGameObject(name, &surface->transform());
        w->transform().SetPosition(center);
        w->AddComponent<BoxCollider>()->size = size;
        w->AddComponent<NavMeshObstacle>();
        return w;
    }
    NavMeshSurface* Build() {
        auto* s = surface->AddComponent<NavMeshSurface>();
        s->agentRadius = 0.5f;
        return s;
    }
    NavMeshAgent* Walker(const std::string& name, Vector3 at, float speed = 3.5f) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().SetPosition(at);
        auto* a = o->AddComponent<NavMeshAgent>();
        a->speed = speed;
        a->radius = 0.4f;
        a->acceleration = 20;
        return a;
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
            world.Step(kDt);
    }
    // Whether a point lies inside the box (grown by margin on the ground plane).
    static bool Inside(Vector3 p, Vector3 center, Vector3 size, float margin) {
        return std::fabs(p.x - center.x) < size.x / 2 + margin &&
               std::fabs(p.z - center.z) < size.z / 2 + margin;
    }

    World world;
    std::unique_ptr<Navigation> nav;
    std::unique_ptr<PhysicsWorld> physics;
    GameObject* surface = nullptr;
    std::vector<std::string> logs;
};

} // namespace navtest
