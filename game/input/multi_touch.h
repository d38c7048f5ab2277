#pragma once
// The touch gesture reader on the main camera: taps, swipes, the joystick direction, pinch and turn.
// Every frame it reads the world's touch list, and the keys and gamepad beside it: arrows, WASD and the
// stick steer the same joystick (whichever moved last steers), and holding "right" is a right swipe.
// Consumers poll its properties.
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
    float padDeadZone = 0.2f;       // of the stick's full deflection: closer to the centre steers nothing
    float holdRightToSwipe = 0.35f; // seconds of "right" held on keys or pad that make a right swipe

    engine::Vector2 TapPosition() const { return state_.tapPosition; }
    bool IsTap() const { return state_.isTap; }
    bool IsDoubleTap() const { return state_.isDoubleTap; }
    bool IsLongTap() const { return state_.isLongTap; }
    // End minus start of the last accepted swipe, in pixels; for the frame the finger lifts.
    engine::Vector2 Swipe() const { return swipe; }
    // Zero, or a unit vector from where the finger went down to where it is (screen right is x, up is
    // y); keys give unit vectors too, a gamepad's stick a direction up to length 1.
    engine::Vector2 Joystick() const { return joystick; }
    // Whether keys or a pad steer (they moved after the last touch did).
    bool KeyPadSteers() const { return steering_ == Steering::KeyPad; }
    // While one finger steers: where it went down and where it is now, in screen pixels.
    bool FingerSteers() const { return fingerSteers_; }
    engine::Vector2 StickOrigin() const { return state_.center; }
    engine::Vector2 StickFinger() const { return finger_; }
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
    enum class Steering { Touch, KeyPad };
    void ReadTouches();
    void ReadKeyPad();

    GestureState state_;
    float dpi_ = 0;
    engine::Vector2 touchJoystick_; // the touch list's own reading
    engine::Vector2 keyPadJoystick_;
    Steering steering_ = Steering::Touch;
    bool touchMoved_ = false; // this frame
    bool fingerSteers_ = false;
    engine::Vector2 finger_;
    float rightHeld_ = 0;       // seconds
    engine::Vector2 madeSwipe_; // the swipe holding "right" made last frame
};

} // namespace game
