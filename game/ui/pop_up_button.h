#pragma once
// A pulsing scale: the element grows from 1.0 to 1.2 in `cycle` seconds, shrinks back in the next
// `cycle` seconds, and so on while it is active (the x3 button of the win window).
#include "engine/core/field_traits.h"

namespace engine {
class RectTransform;
}

namespace game {

class PopUpButton : public engine::Component {
public:
    engine::Ref<engine::RectTransform> popButton;
    float cycle = 0.5f;

    bool IsActivatePopup() const { return isActivate; }
    // Stopping snaps the scale back to 1; starting again goes on from where the pulse stopped.
    void SetIsActivatePopup(bool on);

    void Update() override;

    static void Reflect(engine::TypeBuilder<PopUpButton>& t);

private:
    float timer = 0;
    bool isSizeDown = false;
    bool isActivate = false;
};

} // namespace game
