#include "game/ui/parking_indicator.h"

#include "game/characters/character_stats.h"
#include "game/world/truck_script.h"

namespace game {

void ParkingIndicator::Init() {
    CharacterStats* s = player ? player->GetComponent<CharacterStats>() : nullptr;
    playerTruck = s && s->truck ? &s->truck->gameObject() : nullptr;
}

} // namespace game
