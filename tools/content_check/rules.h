#pragma once
// What the game's code expects of its content, checked on loaded scenes and templates. Each problem is
// one line naming the file, the object and what is missing or wrong.
#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace contentcheck {

struct Findings {
    std::vector<std::string> problems;
    void Add(const std::string& where, const engine::GameObject& o, const std::string& what);
    void Add(const std::string& where, const std::string& what) { problems.push_back(where + ": " + what); }
};

// The object's path from its root ("Truck/DokingSpot").
std::string PathOf(const engine::GameObject& o);

// Rules for every object below root: characters, pickups, boxes, trucks, docking spots, ragdolls, the pool.
void CheckTree(engine::World& world, const engine::GameObject& root, const std::string& where, Findings& out);

// Rules for a loaded stage scene (Stage1, Stage2, ...): the objects the rivals and the items look up.
void CheckStage(engine::World& world, const std::string& where, Findings& out);

// A stage's walks: every truck bay joins the town, and money and each kind of shelf can be walked to.
// Needs a Navigation on the world.
void CheckStageWalks(engine::World& world, const std::string& where, Findings& out);

// The layers and tags that the code looks up by name, declared by the project.
void CheckProject(engine::World& world, Findings& out);

} // namespace contentcheck
