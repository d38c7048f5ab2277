#pragma once
// The stage-reward table of the win window: which skins a cleared stage opens. The table has no
// entries yet, so no stage opens a skin and DecideReward pops nothing up.
#include "engine/core/field_traits.h"

namespace game {

class StageReward : public engine::Component {
public:
    // Looks up the stage just cleared (the game manager's lastOpenedStage) and shows its skins.
    void DecideReward() {}

    static void Reflect(engine::TypeBuilder<StageReward>& t) {
        t.Method("DecideReward", &StageReward::DecideReward);
    }
};

} // namespace game
