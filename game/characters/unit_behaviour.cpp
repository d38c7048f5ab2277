#include "game/characters/unit_behaviour.h"

#include "game/characters/anim_params.h"
#include "game/characters/character_stats.h"

namespace game {

void UnitBehaviour::Reflect(engine::TypeBuilder<UnitBehaviour>& t) {
    t.Field("stats", &UnitBehaviour::stats).Field("meshColor", &UnitBehaviour::meshColor);
}

void UnitBehaviour::FindParts() {
    if (!stats) stats = GetComponent<CharacterStats>();
    if (!animator) animator = FindAnimator(gameObject());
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
