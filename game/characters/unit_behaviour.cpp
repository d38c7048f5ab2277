/*
 * Gives the character behaviours their shared lookups, animation triggers and the release of a
 * body for a push. Derived classes call FindParts before they use stats or animator.
 */
#include "game/characters/unit_behaviour.h"

#include "engine/physics/rigidbody.h"
#include "game/characters/anim_params.h"
#include "game/characters/character_stats.h"

namespace game {

void UnitBehaviour::Reflect(engine::TypeBuilder<UnitBehaviour>& t) {
    t.Field("stats", &UnitBehaviour::stats).Field("meshColor", &UnitBehaviour::meshColor);
}

void UnitBehaviour::FindParts() {
    // References already set are kept, so FindParts can be called repeatedly, as the player does
    // from both Awake and Init.
    if (!stats) stats = GetComponent<CharacterStats>();
    if (!animator) animator = FindAnimator(gameObject());
}

void UnitBehaviour::LooseForPush(engine::Rigidbody* body) {
    if (!body) return;
    // Adds the height lock to the existing constraints, leaving any others in force.
    body->constraints = body->constraints | engine::RigidbodyConstraints::FreezePositionY;
    body->isKinematic = false;
}

void UnitBehaviour::CrushInit() {
    AnimTrigger(animator.get(), "Stumble");
}
void UnitBehaviour::setMoveAnimation() {
    AnimFloat(animator.get(), "Speed", 1);
}
void UnitBehaviour::setIdleAnimation() {
    AnimFloat(animator.get(), "Speed", 0);
}
void UnitBehaviour::SetWinAnimation() {
    AnimTrigger(animator.get(), "Dance");
}
void UnitBehaviour::SetDeafeatAnimation() {
    AnimTrigger(animator.get(), "Defeated");
}

} // namespace game
