/*
 * Projects the player's position into the viewport and casts a ray back out through that point,
 * keeping the answer in the game manager's viewRay for the other callers of the frame.
 */
#include "game/camera/view_ray.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/flow/game_manager.h"

namespace game {

engine::GameObject* ViewRayHit(const engine::World& world) {
    GameManager* gm = GameManager::GM();
    if (!gm) return nullptr;
    if (gm->viewRay.frame == world.frameCount()) return gm->viewRay.hit.get();
    // Stored with a null hit before the checks, so a miss or a missing camera is remembered too
    // and not tried again this frame.
    gm->viewRay = {world.frameCount(), nullptr};
    engine::Camera* cam = engine::MainCamera(world);
    auto* physics = world.service<engine::PhysicsWorld>();
    if (!gm->player || !cam || !physics) return nullptr;
    const engine::Vector3 viewport = cam->WorldToViewportPoint(gm->player->transform().position());
    const engine::Ray ray = cam->ViewportPointToRay(viewport);
    engine::RaycastHit hit;
    if (!physics->Raycast(ray, hit, kViewRayLength) || !hit.collider) return nullptr;
    gm->viewRay.hit = &hit.collider->gameObject();
    return gm->viewRay.hit.get();
}

} // namespace game
