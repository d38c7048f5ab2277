#pragma once
// The main screen's town shows the chosen character and car (object "mainCenter"): copies of the skins in
// use stand in for the default models, and while neither storage has a skin in use the two stand-ins
// target1 and target2 are shown instead.
#include "engine/core/field_traits.h"

namespace engine {
class AnimatorController;
}

namespace game {

class MainScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> sampleCar;
    engine::Ref<engine::GameObject> playerSkinParent;
    engine::Ref<engine::GameObject> carParent;
    engine::Ref<engine::GameObject> defalutPlayerSkin;
    engine::Ref<engine::GameObject> defalutCarSkin;
    engine::Ref<engine::GameObject> curSkin;
    engine::Ref<engine::GameObject> target1;
    engine::Ref<engine::GameObject> target2;
    const engine::AnimatorController* animationController = nullptr;

    void Start() override { SetSkin(); }
    // Shows the skins in use of the game manager's two storages.
    void SetSkin();
    engine::GameObject* currentCar() const { return curCar.get(); }

    static void Reflect(engine::TypeBuilder<MainScript>& t);

private:
    engine::Ref<engine::GameObject> curCar;
};

} // namespace game
