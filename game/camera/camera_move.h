#pragma once
// The camera director: intro flight, follow, truck view and the ending flights.
#include "engine/core/field_traits.h"

namespace game {

class CharacterStats;

class CameraMove : public engine::Component {
public:
    bool isSecondWinnerMoveEnd = false;

    void Init() { inits++; }
    void EndingInit(CharacterStats* winner) { endingFor = winner; }
    // The truck-loading view while the player pushes its stack into its truck.
    void StartSaveLoadCamMove() { truckViews++; }
    int truckViews = 0;
    void ShakeCamera(float power, float duration, float cooldown) {
        shakePower = power;
        shakeDuration = duration;
        shakeCooldown = cooldown;
        shakes++;
    }

    int inits = 0;
    int shakes = 0;
    float shakePower = 0, shakeDuration = 0, shakeCooldown = 0;
    CharacterStats* endingFor = nullptr;

    static void Reflect(engine::TypeBuilder<CameraMove>&) {}
};

} // namespace game
