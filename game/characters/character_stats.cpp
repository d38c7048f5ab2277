#include "game/characters/character_stats.h"

#include "game/world/truck_script.h"

namespace game {

void CharacterStats::Reflect(engine::TypeBuilder<CharacterStats>& t) {
    t.Field("itemStack", &CharacterStats::itemStack)
        .Field("score", &CharacterStats::score)
        .Field("money", &CharacterStats::money)
        .Field("speed", &CharacterStats::speed)
        .Field("isStuned", &CharacterStats::isStuned)
        .Field("truck", &CharacterStats::truck)
        .Field("stats", &CharacterStats::stats);
}

void CharacterStats::Awake() {
    if (stats) speed = stats->speed;
}

void CharacterStats::getStack(const ItemInfo& item) {
    money -= item.price;
    itemStack += static_cast<int>(item.value) + 1;
    score += item.itemScore;
}

void CharacterStats::LoadUp() {
    // Until the loading animation and the truck's stack display land, the whole stack is delivered at once.
    if (!truck || itemStack < 1) return;
    truck->currentScore += score;
    score = 0;
    itemStack = 0;
}

void CharacterStats::DropItem(engine::Vector3 forceFoward) {
    (void)forceFoward;
    itemStack = 0;
    score = 0;
    isStuned = true;
}

void CharacterStats::EndAnimation(bool isWin) {
    endAnimations++;
    danced = isWin;
}

void CharacterStats::BoxUnFreeze() {
    boxUnfreezes++;
}

} // namespace game
