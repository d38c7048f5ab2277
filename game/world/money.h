#pragma once
// Money lying in the town: collected by walking through it with empty hands.
#include "engine/core/field_traits.h"
#include "engine/core/quaternion.h"
#include "game/flow/game_limits.h"

namespace game {

// The turn about the vertical axis for a step of some degrees, worked out again only when the step
// changes (with a fixed frame time it never does).
class SpinTurn {
public:
    engine::Quaternion For(float degrees) {
        if (degrees != degrees_) {
            degrees_ = degrees;
            turn_ = engine::Quaternion::Euler({0, degrees, 0});
        }
        return turn_;
    }

private:
    float degrees_ = 0;
    engine::Quaternion turn_ = engine::Quaternion::identity();
};

class Money : public engine::Component {
public:
    int money = 0;
    float rotToSec = 90; // degrees per second

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<Money>& t) {
        t.Field("money", &Money::money).Range(1, kMaxMoneyPickup).Field("rotToSec", &Money::rotToSec);
    }

private:
    SpinTurn spin_;
};

// Turns a pickup's drawn parts (its children, but keepStill) by degrees about the pickup's own vertical
// axis. The pickup's own object, which carries its trigger, stays still: a round trigger turned about its
// axis is the same trigger, and one that does not move costs the physics nothing.
void SpinDrawnParts(engine::Transform& pickup, float degrees, SpinTurn& turn,
                    const engine::GameObject* keepStill = nullptr);

// Whether a collider belongs to a character that may pick things up: on the layer "Unit", with stats,
// and not a pedestrian.
class CharacterStats;
CharacterStats* PickupCharacter(engine::Collider& other);

} // namespace game
