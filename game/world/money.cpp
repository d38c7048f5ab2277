/*
 * Holds the pickup rules shared by money and items, the character test and the spin, and the
 * collecting of money. Money spins each frame until an empty-handed character touches it; the game
 * manager then handles the gain and the spawn spot takes the object back.
 */
#include "game/world/money.h"

#include "engine/physics/collider.h"
#include "game/characters/character_stats.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "game/flow/game_manager.h"
#include "game/world/spawn_object.h"

namespace game {

CharacterStats* PickupCharacter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.layer() != o.world().layers().NameToLayer("Unit")) return nullptr;
    // A pedestrian is refused even if it is on the layer and has stats.
    if (o.GetComponent<RoamingAiBehaviour>()) return nullptr;
    return o.GetComponent<CharacterStats>();
}

void SpinDrawnParts(engine::Transform& pickup, float degrees, SpinTurn& spin,
                    const engine::GameObject* keepStill) {
    if (degrees == 0) return;
    const engine::Quaternion turn = spin.For(degrees);
    for (engine::Transform* part : pickup.children()) {
        if (&part->gameObject() == keepStill) continue;
        // Turning the position as well makes an off-centre part circle the pickup's axis instead
        // of spinning in place.
        part->SetLocalPositionAndRotation(turn * part->localPosition(), turn * part->localRotation());
    }
}

void Money::Update() {
    // At 90 degrees per second, a frame of 0.02 seconds turns the parts by 1.8 degrees.
    SpinDrawnParts(transform(), rotToSec * world().deltaTime(), spin_);
}

void Money::OnTriggerEnter(engine::Collider& other) {
    CharacterStats* unit = PickupCharacter(other);
    if (!unit || unit->itemStack != 0) return;
    GameManager* gm = GameManager::GM();
    if (!gm) return;
    // Has to come before SleepObject, which gives the money object back to the pool.
    gm->MoneyCollision(*unit, *this);
    if (auto* spot = GetComponentInParent<SpawnObject>()) spot->SleepObject();
}

} // namespace game
