#pragma once
// The touch gesture reader on the main camera: taps, swipes, the joystick direction, pinch and turn.
// Every frame it reads the world's touch list; consumers poll its properties.
#include "engine/core/field_traits.h"
#include "game/input/gestures.h"

namespace game {

class MultiTouch : public engine::Component {
public:
    float longTapDuration = 1;
    float minSwipeDistanceInch = 0.25f;
    float minSwipeDistancePixels = 0; // from minSwipeDistanceInch and the screen's density, on creation
    float maxSwipeTime = 1;
    float minZoomInch = 0.2f;
    float maxZoomInch = 0.5f;

    engine::Vector2 TapPosition() const { return state_.tapPosition; }
    bool IsTap() const { return state_.isTap; }
    bool IsDoubleTap() const { return state_.isDoubleTap; }
    bool IsLongTap() const { return state_.isLongTap; }
    // End minus start of the last accepted swipe, in pixels; for the frame the finger lifts.
    engine::Vector2 Swipe() const { return swipe; }
    // Zero, or a unit vector from where the finger went down to where it is (screen right is x, up is y).
    engine::Vector2 Joystick() const { return joystick; }
    float Zoom() const { return state_.zoom; }
    float RotateAngle() const { return state_.rotateAngle; }

    // The two directional properties. The reader writes them every frame while the world has a touch
    // source; without one (headless runs, tests) they stay as a bot or a test sets them.
    engine::Vector2 joystick;
    engine::Vector2 swipe;

    const GestureState& state() const { return state_; }
    float dpi() const { return dpi_; }

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<MultiTouch>& t);

private:
    GestureState state_;
    float dpi_ = 0;
};

} // namespace game
