#pragma once
// Reading gestures out of one frame's touch list: taps, double and long taps, the swipe, the joystick
// direction, pinch and two-finger turn. Plain data and one function, so the reading can be driven by
// any touch list.
#include "engine/core/vector.h"
#include "engine/input/touch.h"

#include <climits>
#include <functional>
#include <span>

namespace game {

// The tuning of the reader (scene settings of the touch reader).
struct GestureSettings {
    float longTapDuration = 1;        // seconds; held longer than this, a release is a long tap
    float minSwipeDistancePixels = 0; // horizontal travel a swipe must exceed
    float maxSwipeTime = 1;           // seconds from the touch's start within which a swipe must end
    float minZoomInch = 0.2f;         // the most negative pinch step
    float maxZoomInch = 0.5f;         // the largest pinch step
};

constexpr int kNoFinger = INT_MIN;

// What the reader publishes, and what it remembers between frames.
struct GestureState {
    // Published.
    engine::Vector2 tapPosition;
    bool isTap = false;
    bool isDoubleTap = false;
    bool isLongTap = false;
    engine::Vector2 swipe;
    engine::Vector2 joystick;
    float zoom = 0;        // inches per frame, positive when the fingers spread
    float rotateAngle = 0; // degrees per frame, positive when the line between the fingers turns clockwise
    // Remembered.
    int fingerId = kNoFinger; // the finger tracked for a swipe
    engine::Vector2 touchStartPos;
    float touchStartTime = 0;
    engine::Vector2 center; // the joystick's origin
};

struct GestureFrame {
    std::span<const engine::Touch> touches;
    float now = 0; // current time, seconds
    float dpi = 0; // screen density; must be usable (above 0)
    // Whether a finger is over a UI element; none is when empty.
    std::function<bool(int fingerId)> overUi;
};

void ReadGestures(GestureState& s, const GestureSettings& settings, const GestureFrame& frame);

// The signed angle in degrees from screen-up to v: positive when v points right of up (x of 0 or more).
float AngleFromUp(engine::Vector2 v);

} // namespace game
