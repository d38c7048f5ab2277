/*
 * Merges touch gestures with keys and gamepad into one joystick direction and one swipe. Each
 * update runs the gesture reader over the touches first, then ReadKeyPad decides which source
 * steers and may add a swipe of its own. The order matters, because ReadKeyPad relies on the touch
 * direction and the touchMoved_ flag just read.
 */
#include "game/input/multi_touch.h"

#include "engine/core/world.h"
#include "engine/input/key_pad_input.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "engine/ui/ui_query.h"
#include "game/input/key_pad_steering.h"

#include <algorithm>

namespace game {

void MultiTouch::Reflect(engine::TypeBuilder<MultiTouch>& t) {
    t.Field("longTapDuration", &MultiTouch::longTapDuration)
        .Field("minSwipeDistanceInch", &MultiTouch::minSwipeDistanceInch)
        .Field("maxSwipeTime", &MultiTouch::maxSwipeTime)
        .Field("minZoomInch", &MultiTouch::minZoomInch)
        .Field("maxZoomInch", &MultiTouch::maxZoomInch)
        .Field("padDeadZone", &MultiTouch::padDeadZone)
        .Field("holdRightToSwipe", &MultiTouch::holdRightToSwipe);
}

void MultiTouch::Awake() {
    const engine::Screen screen = engine::ScreenOf(world());
    dpi_ = engine::ScreenDpi(world());
    if (dpi_ != screen.dpi && world().service<engine::TouchInput>())
        world().log().Info(
            engine::Cat("MultiTouch: the screen reports no usable density; taking ", dpi_, " dots per inch"));
    // Worked out once here: at 160 dots per inch, 0.25 inch becomes 40 pixels.
    minSwipeDistancePixels = dpi_ * minSwipeDistanceInch;
}

void MultiTouch::Update() {
    const bool touches = world().service<engine::TouchInput>() != nullptr;
    if (!touches && !world().service<engine::KeyPadInput>()) return;
    // The public field is the one others may write, so it is copied in before reading and back out
    // after.
    state_.swipe = swipe;
    if (touches) ReadTouches();
    ReadKeyPad();
    swipe = state_.swipe;
}

void MultiTouch::ReadTouches() {
    // With two or more fingers down ReadGestures leaves the joystick alone, so the last one-finger
    // direction carries on.
    state_.joystick = touchJoystick_;
    const engine::World* w = &world();
    const std::span<const engine::Touch> list = engine::Touches(world());
    GestureFrame frame{list, static_cast<float>(world().time()), dpi_,
                       [w](int finger) { return engine::IsPointerOverGameObject(*w, finger); }};
    GestureSettings settings{longTapDuration, minSwipeDistancePixels, maxSwipeTime, minZoomInch, maxZoomInch};
    ReadGestures(state_, settings, frame);
    touchJoystick_ = state_.joystick;
    touchMoved_ = std::any_of(list.begin(), list.end(), [](const engine::Touch& t) {
        return t.phase == engine::TouchPhase::Began || t.phase == engine::TouchPhase::Moved;
    });
    fingerSteers_ = list.size() == 1 && (list[0].phase == engine::TouchPhase::Began ||
                                         list[0].phase == engine::TouchPhase::Moved ||
                                         list[0].phase == engine::TouchPhase::Stationary);
    if (fingerSteers_) finger_ = list[0].position;
}

void MultiTouch::ReadKeyPad() {
    const engine::KeyPadState keys = engine::KeyPadOf(world());
    const engine::Vector2 dir = KeyPadDirection(keys, padDeadZone);
    // Whichever moved last steers; a key or stick let go hands the joystick back to the touches.
    if (touchMoved_) steering_ = Steering::Touch;
    // Only a changed direction takes the steering, so a key held steadily does not win it back
    // from a finger that moved later. If both change in one frame, the keys win.
    if (dir != keyPadJoystick_ && dir != engine::Vector2{}) steering_ = Steering::KeyPad;
    if (dir == engine::Vector2{}) steering_ = Steering::Touch;
    keyPadJoystick_ = dir;
    touchMoved_ = false;
    joystick = steering_ == Steering::KeyPad ? dir : touchJoystick_;

    // Holding "right" a moment is a right swipe (a tap of it walks the buttons' focus instead).
    if (state_.swipe == madeSwipe_) state_.swipe = {};
    // A made swipe lasts one frame; a different swipe read from the touches meanwhile is kept.
    madeSwipe_ = {};
    if (!KeyPadHoldsRight(keys)) {
        rightHeld_ = 0;
        return;
    }
    // Fires only on the frame that crosses the limit: at 0.1 s a frame and a limit of 0.35, that
    // is the fourth. Letting go resets the count and allows another.
    const bool before = rightHeld_ >= holdRightToSwipe;
    rightHeld_ += world().deltaTime();
    if (!before && rightHeld_ >= holdRightToSwipe) {
        // Twice the minimum clears the swipe threshold, and the floor of 1 keeps it non-zero when
        // the minimum is 0.
        madeSwipe_ = {std::max(2 * minSwipeDistancePixels, 1.0f), 0};
        state_.swipe = madeSwipe_;
    }
}

} // namespace game
