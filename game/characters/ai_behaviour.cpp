#include "game/characters/ai_behaviour.h"

#include "game/characters/character_stats.h"

namespace game {

void AiBehaviour::Awake() {
    if (!stats) stats = GetComponent<CharacterStats>();
}

} // namespace game
