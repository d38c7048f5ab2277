/*
 * Spins an item's parts, keeps its particle object upright, and sells the item to a character that
 * touches it. The game manager decides the sale; after it the item leaves through its spawn spot
 * or goes straight to its pool.
 */
#include "game/world/item_script.h"

#include "engine/physics/collider.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_object_pool.h"
#include "game/world/money.h"
#include "game/world/spawn_object.h"

namespace game {

void ItemScript::Awake() {
    rotToSec = 90;
    // The last child tagged "ParentParticle" in hierarchy order.
    auto walk = [this](auto& self, engine::Transform& t) -> void {
        for (engine::Transform* c : t.children()) {
            if (c->gameObject().CompareTag("ParentParticle")) parentParticle = &c->gameObject();
            self(self, *c);
        }
    };
    walk(walk, transform());
}

void ItemScript::Update() {
    // The particle object is skipped only as a direct child. Deeper down it turns with its parent,
    // and the reset below sets its rotation back.
    SpinDrawnParts(transform(), rotToSec * world().deltaTime(), spin_, parentParticle.get());
    // The sparkles rise straight whatever the item stands on: set back only when the pose above moved.
    if (parentParticle) {
        engine::Transform& t = parentParticle->transform();
        if (t.poseStamp() != particleStamp) {
            t.SetRotation(engine::Quaternion::identity());
            // Read after SetRotation, so that the reset itself is not taken for a new movement in
            // the next frame.
            particleStamp = t.poseStamp();
        }
    }
}

void ItemScript::OnTriggerEnter(engine::Collider& other) {
    CharacterStats* buyer = PickupCharacter(other);
    if (!buyer || buyer->isStuned || !info) return;
    GameManager* gm = GameManager::GM();
    // A refused sale leaves the item where it is.
    if (!gm || !gm->ItemCollsion(*buyer, *info)) return;
    // The spot has to take back its own item, since SleepObject also starts the respawn delay; a
    // loose item has no spot.
    if (auto* spot = GetComponentInParent<SpawnObject>())
        spot->SleepObject();
    else if (GameObjectPool* pool = GameObjectPool::Instance(world()))
        pool->ReturnObject(info->poolTag, &gameObject());
}

} // namespace game
