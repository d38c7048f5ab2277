#pragma once
// What every character carries: money, a stack of bought items (count and score), the stunned flag and
// its own truck; and what happens to a stack: loading it into the truck, scattering it after a lost
// encounter, throwing it off at the end of a lost stage.
#include "engine/core/field_traits.h"
#include "game/characters/unit_stats.h"
#include "game/world/item_info.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TruckScript;

class CharacterStats : public engine::Component {
public:
    int itemStack = 0; // low items count 1, mid 2, high 3
    int score = 0;     // sum of the carried items' scores
    int money = 0;
    float speed = 0;
    bool isStuned = false;
    engine::Ref<TruckScript> truck;
    const UnitStats* stats = nullptr;

    void Awake() override;

    void getMoney(int amount) { money += amount; }
    // Pays for one item and adds it to the stack (the caller has checked the price).
    void getStack(const ItemInfo& item);
    // Pushes the carried stack into the own truck.
    void LoadUp();
    // The loser of an encounter scatters its stack, is pushed along forceFoward and stunned.
    void DropItem(engine::Vector3 forceFoward);
    // End-of-stage poses: the winner dances, the others are defeated.
    void EndAnimation(bool isWin);
    // Throws the carried boxes off at the end of a lost stage.
    void BoxUnFreeze();

    static void Reflect(engine::TypeBuilder<CharacterStats>& t);

private:
    engine::Routine CoLoadUp();
    // A box bought during a load-up has gone into the truck: its weight and score go with it.
    void HandOver(const ItemInfo& item);
    engine::Ref<engine::Rigidbody> rigid;
};

// The stats of an object followed frame after frame (a HUD's character): looked up again only when the
// object followed changes, had none, or its stats are on their way out.
class FollowedStats {
public:
    CharacterStats* Of(const engine::GameObject* object) {
        if (!stats_ || of_ != object || stats_->destroying()) {
            of_ = object;
            stats_ = object ? object->GetComponent<CharacterStats>() : nullptr;
        }
        return stats_.get();
    }

private:
    const engine::GameObject* of_ = nullptr;
    engine::Ref<CharacterStats> stats_;
};

} // namespace game
