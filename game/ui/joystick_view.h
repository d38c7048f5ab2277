#pragma once
// The virtual joystick drawn where the finger went down: a ring at the finger's starting point and a
// knob that follows the drag, held inside the ring. It shows while a finger steers in play and fades
// out when the finger lifts; keys and pads steer without it.
#include "engine/core/field_traits.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

class MultiTouch;

class JoystickView : public engine::Component {
public:
    engine::Ref<MultiTouch> multiTouch;      // none: the one in the scene
    engine::Ref<engine::RectTransform> ring; // children of this object, anchored at its centre
    engine::Ref<engine::RectTransform> knob;
    engine::Ref<engine::Image> ringImage;
    engine::Ref<engine::Image> knobImage;
    float ringAlpha = 0.5f; // opacity of each while a finger steers
    float knobAlpha = 0.8f;
    float fadeTime = 0.25f; // seconds from the lift to gone

    // How much of the view shows, 0 (hidden) to 1.
    float shown() const { return shown_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<JoystickView>& t);

private:
    void Place();
    void Paint();

    float shown_ = 0;
    bool lookedUp_ = false;
};

} // namespace game
