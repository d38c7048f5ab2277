/*
 * Stacks pooled boxes on a holder and reports contacts between carried stacks. PlaceBox measures
 * the present contents, then attaches a box at their top; LiftLoad also remembers its boxes in
 * order. Contacts between two trays go to the game manager, once per pair.
 */
#include "game/world/lift_load.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/world/box.h"

#include <algorithm>

namespace game {

void StackHolder::FindCollider() {
    if (!stackPosCol) stackPosCol = GetComponent<engine::Collider>();
}

engine::GameObject* StackHolder::PlaceBox(const ItemInfo& info) {
    GameObjectPool* pool = GameObjectPool::Instance(world());
    engine::GameObject* box = pool ? pool->GetObject(BoxTagFor(info.value)) : nullptr;
    if (!box) return nullptr;
    if (auto* b = box->GetComponent<Box>()) b->itemInfo = &info;
    FindCollider();

    // Rebuilt for every box and measured before the new one is attached, so that it does not count
    // towards its own height. With meshes ending at 1.2 and 1.5, the box is placed at 1.5.
    mesh.clear();
    float top = 0;
    for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->enabled()) continue;
        mesh.emplace_back(r);
        top = std::max(top, r->bounds().max().y);
    }
    engine::Vector3 c = stackPosCol ? stackPosCol->bounds().center : transform().position();
    // Still 0 when no enabled mesh reaches above height 0, as on an empty holder without meshes:
    // the collider's top then serves, or the holder's own height.
    if (top == 0) top = stackPosCol ? stackPosCol->bounds().max().y : transform().position().y;

    // A carried box rides with its holder until it is scattered or unloaded.
    if (auto* rb = box->GetComponent<engine::Rigidbody>()) rb->isKinematic = true;
    box->SetActive(true);
    box->transform().SetParent(&transform(), true);
    // A world position, set after parenting, so the measured height applies whatever the holder's
    // own transform is.
    box->transform().SetPosition({c.x, top, c.z});
    box->transform().SetRotation(transform().rotation());
    return box;
}

void LiftLoad::LiftPurchased(const ItemInfo& info) {
    // Appending keeps the bottom box first; when the pool gives no box, nothing is recorded.
    if (engine::GameObject* box = PlaceBox(info)) purchaseds.emplace_back(box);
}

void LiftLoad::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* other = collision.collider;
    engine::Collider* mine = collision.thisCollider ? collision.thisCollider : stackPosCol.get();
    if (!other || !mine) return;
    if (other->gameObject().layer() != world().layers().NameToLayer("Tray")) return;
    // Both holders of a pair hear of the contact: the one with the smaller collider id reports it.
    if (mine->GetInstanceID() >= other->GetInstanceID()) return;
    // With collider ids 12 and 20, only the holder of 12 gets here, and it passes the object of 20
    // first.
    if (GameManager* gm = GameManager::GM()) gm->DecideTrayCollision(other->gameObject(), mine->gameObject());
}

} // namespace game
