#include "game/characters/unit_behaviour.h"

#include "game/characters/character_stats.h"

namespace game {

void UnitBehaviour::Reflect(engine::TypeBuilder<UnitBehaviour>& t) {
    t.Field("stats", &UnitBehaviour::stats).Field("meshColor", &UnitBehaviour::meshColor);
}
} // namespace game
