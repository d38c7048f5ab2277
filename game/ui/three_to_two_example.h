#pragma once
// A sample of border arrows without the behind-the-camera handling: two arrows that point from the
// player at two targets and sit on the screen border while their target is off screen.
#include "engine/core/field_traits.h"

namespace engine {
class RectTransform;
}

namespace game {

class ThreeToTwoExample : public engine::Component {
public:
    engine::Ref<engine::GameObject> black3;
    engine::Ref<engine::GameObject> red3;
    engine::Ref<engine::GameObject> player3;
    engine::Vector2 black2; // the targets' screen points of the last frame
    engine::Vector2 red2;
    engine::Vector2 player2;
    engine::Ref<engine::RectTransform> indicateRed;
    engine::Ref<engine::RectTransform> indicateBlk;

    void Update() override;

    static engine::Vector2 Reposition(engine::Vector2 p);
    static void Reflect(engine::TypeBuilder<ThreeToTwoExample>& t);
};

} // namespace game
