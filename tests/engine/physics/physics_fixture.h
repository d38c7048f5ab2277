/*
 * Gives physics tests a world stepped by hand, with short helpers to fill it. The fixture builds
 * the world from a shared type registry, attaches a PhysicsWorld to it and collects log messages.
 * Helpers such as Object, Box and Body add to the world at once, and Run then advances it in equal
 * frames. A Listener placed on an object records what that object is told during those steps, for
 * the test to compare afterwards.
 */
#pragma once
// A world with physics, and small helpers to put bodies, colliders and listeners in it.
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace phystest {

using namespace engine;

// Writes down every report its object gets.
class Listener : public Component {
public:
    std::vector<std::string> triggers;   // names of the other colliders' objects
    std::vector<std::string> collisions; // likewise
    // Filled together with collisions, so the same index in both means the same report.
    std::vector<Collision> contacts;
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c.gameObject->name);
        contacts.push_back(c);
    }
};

inline const TypeRegistry& Registry() {
    // Built on the first call, then shared by each world made from it. It is never deleted, so it
    // outlives them.
    static const TypeRegistry* reg = [] {
        auto* r = new TypeRegistry;
        RegisterPhysicsTypes(*r);
        r->AddComponent<Listener>("Listener");
        return r;
    }();
    return *reg;
}

constexpr float kDt = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : world(Registry()) {
        world.log().SetSink([this](LogLevel l, std::string_view t) {
            // Keeps everything but Info messages, so a test can require that logs is empty.
            if (l != LogLevel::Info) logs.push_back(std::string(t));
        });
        physics = std::make_unique<PhysicsWorld>(world);
    }
    // Members are destroyed in reverse order, which would take logs before physics. Resetting here
    // ends physics while logs can still receive what the sink passes on.
    ~PhysicsTest() override { physics.reset(); }

    GameObject* Object(const std::string& name, Vector3 pos, Transform* parent = nullptr) {
        GameObject* o = world.CreateGameObject(name, parent);
        o->transform().SetPosition(pos);
        return o;
    }
    BoxCollider* Box(GameObject* o, Vector3 size, bool trigger = false) {
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    SphereCollider* Sphere(GameObject* o, float radius, bool trigger = false) {
        auto* c = o->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return c;
    }
    Rigidbody* Body(GameObject* o, bool kinematic = false, bool gravity = true) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    // A static 40 x 1 x 40 slab with its top at y = 0.
    GameObject* Ground(const std::string& name = "Ground") {
        GameObject* g = Object(name, {0, -0.5f, 0});
        Box(g, {40, 1, 40});
        return g;
    }
    void Run(float seconds, float dt = kDt) {
        // Adding a half rounds to the nearest frame, so a quotient of 29.9999 still gives 30
        // frames. A time under half a frame runs none.
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            world.Step(dt);
    }
    // Returns the layer's index, used for SetLayer as it is and in query masks as the bit 1u <<
    // index.
    int Layer(const std::string& name) { return world.layers().AddLayer(name); }

    World world;
    std::unique_ptr<PhysicsWorld> physics;
    std::vector<std::string> logs;
};

} // namespace phystest
