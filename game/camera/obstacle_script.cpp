/*
 * Compares the object hit by the shared view ray with this one during play, and gives the mesh its
 * see-through or its own material accordingly.
 */
#include "game/camera/obstacle_script.h"

#include "engine/core/world.h"
#include "game/camera/view_ray.h"
#include "game/flow/game_manager.h"

namespace game {

void ObstacleScript::Reflect(engine::TypeBuilder<ObstacleScript>& t) {
    t.Field("mesh", &ObstacleScript::mesh).Field("transparent", &ObstacleScript::transparent);
}

void ObstacleScript::Awake() {
    if (!mesh) {
        world().log().Warning(engine::Cat("ObstacleScript on ", name(), " has no mesh"));
        return;
    }
    original = mesh->sharedMaterial();
}

void ObstacleScript::Update() {
    GameManager* gm = GameManager::GM();
    if (!mesh || !gm || gm->State() != GameState::Play) return;
    engine::GameObject* hit = ViewRayHit(world());
    // Without any hit the mesh keeps the material it last had.
    if (!hit) return;
    mesh->SetMaterial(hit == &gameObject() ? transparent : original);
}

} // namespace game
