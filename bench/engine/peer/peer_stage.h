#pragma once
// The peer workload built from the engine's own scene objects: a ground, buildings, piles of boxes with
// rigid bodies, sphere triggers, kinematic capsule characters walking their loops, and a gameplay
// component that moves the characters, respawns and kicks boxes, and casts the frame's rays and sphere
// overlaps before the physics step.
#include "bench/engine/peer/peer_layout.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

#include <memory>

namespace peer {

struct Counts {
    long long triggerEntries = 0;
    long long triggerEntriesByCharacters = 0;
    long long rayHits = 0;
    double rayHitYSum = 0;
    long long sphereResults = 0;
    int sphereMax = 0;
    long long impulses = 0;
    long long respawns = 0;
    float charMaxPathDeviation = 0; // from where the character was sent the frame before
};

// Microseconds summed over the frames, by part of the frame.
struct Split {
    double characters = 0, kicks = 0, rays = 0, spheres = 0;
    double physics = 0; // the physics facility's step, reports included
};

struct StageEnd {
    int boxesOnStage = 0; // inside the ground's square and not fallen off it
    int boxesAwake = 0;
};

class Stage {
public:
    explicit Stage(const Layout& layout);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // One frame of the world: the gameplay of physics frame `frameCount() + 1`, then the physics step.
    void Frame() { world_.Step(kDt); }

    const Counts& counts() const { return counts_; }
    const Split& split() const { return split_; }
    StageEnd End() const;
    engine::PhysicsWorld& physics() { return *physics_; }
    engine::World& world() { return world_; }

    struct Parts; // the scene objects the gameplay works on

private:
    const Layout& layout_;
    engine::TypeRegistry registry_;
    engine::World world_{registry_};
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<Parts> parts_;
    Counts counts_;
    Split split_;
};

} // namespace peer
