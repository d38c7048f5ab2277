#pragma once
// An image that turns a full circle one way, then a full circle back, and so on.
#include "engine/core/field_traits.h"

namespace engine {
class RectTransform;
}

namespace game {

class RotateImage : public engine::Component {
public:
    engine::Ref<engine::RectTransform> rotGo;
    float rotPerSecond = 90; // degrees per second

    void Awake() override;
    void Update() override;

    bool isLeftTurnNow() const { return isLeftTurn; }

    static void Reflect(engine::TypeBuilder<RotateImage>& t);

private:
    float oneCycleTime = 4;
    float timer = 0;
    bool isLeftTurn = false;
};

} // namespace game
