#include "game/input/gestures.h"

#include <algorithm>

namespace game {

using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;

namespace {

bool IsEnd(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

void ReadSingle(GestureState& s, const GestureSettings& settings, const GestureFrame& f) {
    const Touch& t = f.touches[0];
    if (IsEnd(t.phase)) {
        if (f.now > s.touchStartTime + settings.longTapDuration) {
            s.isLongTap = true;
            s.tapPosition = t.position;
        } else if (t.tapCount == 2) {
            s.isDoubleTap = true;
            s.tapPosition = t.position;
        }
    } else if (t.phase == TouchPhase::Began) {
        s.isTap = true;
        s.tapPosition = t.position;
        s.touchStartTime = f.now;
    }

    const Touch* last = nullptr;
    for (const Touch& u : f.touches) {
        last = &u;
        if (IsEnd(u.phase) && u.fingerId == s.fingerId) {
            const Vector2 d = u.position - s.touchStartPos;
            if (std::abs(d.x) > settings.minSwipeDistancePixels &&
                f.now < s.touchStartTime + settings.maxSwipeTime)
                s.swipe = d;
            s.fingerId = kNoFinger;
        } else if (u.phase == TouchPhase::Began && s.fingerId == kNoFinger) {
            s.fingerId = u.fingerId;
            s.touchStartPos = u.position;
            s.touchStartTime = f.now;
        }
    }

    if (last->phase == TouchPhase::Began) s.center = last->position;
    if (last->phase == TouchPhase::Moved || last->phase == TouchPhase::Stationary) {
        const Vector2 d = last->position - s.center;
        s.joystick = d.magnitude() > 0.00001f ? d * (1.0f / d.magnitude()) : Vector2{};
    } else {
        s.joystick = {};
    }
}

void ReadDouble(GestureState& s, const GestureSettings& settings, const GestureFrame& f) {
    const Touch& t0 = f.touches[0];
    const Touch& t1 = f.touches[1];
    if (f.overUi && (f.overUi(t0.fingerId) || f.overUi(t1.fingerId))) return;
    const Vector2 p0 = t0.position - t0.deltaPosition;
    const Vector2 p1 = t1.position - t1.deltaPosition;
    const float spread = Vector2::Distance(t0.position, t1.position) - Vector2::Distance(p0, p1);
    s.zoom = std::clamp(spread / f.dpi, -settings.minZoomInch, settings.maxZoomInch);
    if (t0.phase == TouchPhase::Began || t1.phase == TouchPhase::Began) return;
    s.rotateAngle = AngleFromUp(t1.position - t0.position) - AngleFromUp(p1 - p0);
}

void Reset(GestureState& s) {
    s.isLongTap = false;
    s.isTap = false;
    s.isDoubleTap = false;
    s.tapPosition = {};
    s.zoom = 0;
    s.swipe = {};
    s.rotateAngle = 0;
    s.joystick = {};
}

// The finger tracked for a swipe stops being tracked when its lift is not the single finger's: it
// lifted while another finger was down (a pinch is no swipe), or it vanished from the list unseen, or
// its id came back on a new finger. Otherwise the next touch with that id would be measured from the
// old start point, and a tap would read as a swipe.
void ForgetLostFinger(GestureState& s, const GestureFrame& f) {
    if (s.fingerId == kNoFinger) return;
    const auto it = std::find_if(f.touches.begin(), f.touches.end(),
                                 [&](const Touch& t) { return t.fingerId == s.fingerId; });
    if (it == f.touches.end() || it->phase == TouchPhase::Began ||
        (f.touches.size() != 1 && IsEnd(it->phase)))
        s.fingerId = kNoFinger;
}

} // namespace

float AngleFromUp(Vector2 v) {
    const float a = Vector2::Angle({0, 1}, v);
    return v.x >= 0 ? a : -a;
}

void ReadGestures(GestureState& s, const GestureSettings& settings, const GestureFrame& f) {
    ForgetLostFinger(s, f);
    switch (f.touches.size()) {
    case 0:
        Reset(s);
        break;
    case 1:
        ReadSingle(s, settings, f);
        break;
    case 2:
        ReadDouble(s, settings, f);
        break;
    default:
        break; // three or more fingers: everything keeps its value
    }
}

} // namespace game
