#pragma once
// The ray from the main camera through the player's character, as the see-through scenery casts it.
namespace engine {
class GameObject;
class World;
} // namespace engine

namespace game {

constexpr float kViewRayLength = 50;

// The scene object of the first collider the ray from the main camera toward the game manager's
// player hits within kViewRayLength, or null (also with no camera, physics or player). Cast once a
// frame: later calls in the same frame get the first one's answer.
engine::GameObject* ViewRayHit(const engine::World& world);

} // namespace game
