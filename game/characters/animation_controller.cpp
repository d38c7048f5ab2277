#include "game/characters/animation_controller.h"

#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"

namespace game {

void AnimationController::Awake() {
    stats = GetComponentInParent<CharacterStats>(true);
}

void AnimationController::CheckGameOver() {
    if (stats && stats->isStuned) return; // a crush cut the push short: the stun decides what comes next
    if (auto* ai = GetComponentInParent<AiBehaviour>(true)) ai->SetState(AIState::FindMoney);
}

} // namespace game
