// The gesture reader over hand-made touch lists: one table of touch sequences and what they leave.
#include "game/input/gestures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using game::GestureFrame;
using game::GestureSettings;
using game::GestureState;
using game::ReadGestures;

namespace {

constexpr TouchPhase B = TouchPhase::Began, M = TouchPhase::Moved, S = TouchPhase::Stationary,
                     E = TouchPhase::Ended, C = TouchPhase::Canceled;
constexpr float kDpi = 400; // a 0.25 inch swipe threshold is 100 pixels

// Rows fill this by position: id, place, phase, then the optional delta and tap count, so a row
// that sets two taps must write {} for the delta first. The delta is taken as given, not worked
// out from the frame before; a row about a pair has to supply a matching one.
struct T {
    int id;
    Vector2 at;
    TouchPhase phase;
    Vector2 delta = {};
    int taps = 1;
};
// The time is a running clock, not a step. An empty touch list stands for a frame with no finger
// down.
struct Frame {
    float now;
    std::vector<T> touches;
    bool overUi = false; // every finger of the frame is over a UI element
};
// An unset field is not checked. That differs from a field set to Vector2{} or 0, which demands
// that the value be zero.
struct Expect {
    std::optional<bool> tap, doubleTap, longTap;
    std::optional<Vector2> tapAt, swipe, joystick;
    std::optional<float> zoom, rotate;
    std::optional<int> tracked;
};
struct Case {
    const char* what;
    std::vector<Frame> frames;
    Expect expect;
};

bool Same(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}
std::string Str(Vector2 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

// Runs the frames in order over one state, since a swipe or a joystick direction depends on what
// earlier frames left there. The state comes in and goes out by value, so a caller can hand the
// result back in to play on from where it stopped.
GestureState Play(const std::vector<Frame>& frames, GestureState s = {}) {
    GestureSettings settings;
    // This is the one setting changed here; the others keep their defaults, and the table's limits
    // (one second, zoom steps of 0.5 and -0.2) rest on those.
    settings.minSwipeDistancePixels = kDpi * 0.25f;
    for (const Frame& f : frames) {
        std::vector<Touch> list;
        for (const T& t : f.touches) {
            Touch x;
            x.fingerId = t.id;
            x.position = t.at;
            x.deltaPosition = t.delta;
            x.phase = t.phase;
            x.tapCount = t.taps;
            list.push_back(x);
        }
        GestureFrame g{list, f.now, kDpi, {}};
        // The finger id is ignored, so the whole frame counts as over the UI. Other frames leave
        // the callback empty, and the reader has to cope with that.
        if (f.overUi) g.overUi = [](int) { return true; };
        ReadGestures(s, settings, g);
    }
    return s;
}

// A pair whose fingers were at (p0, p1) in the previous frame and are at (c0, c1) now, both moving.
Frame Pair(float now, Vector2 p0, Vector2 c0, Vector2 p1, Vector2 c1) {
    // The delta is current minus previous, so position minus delta gives back the earlier place: a
    // finger going from (400, 400) to (0, 400) carries (-400, 0). That lets a single frame
    // describe a complete pinch or turn with no frame before it.
    return {now, {{0, c0, M, c0 - p0}, {1, c1, M, c1 - p1}}};
}

} // namespace

// Each row starts from a fresh state and is judged by what is left after its last frame, so a
// value that comes and goes midway is not seen.
TEST(Gestures, TouchSequences) {
    const Vector2 o{100, 100};
    // Zoom is the change in finger distance in inches. In the row where the second finger goes
    // down, the distance was the root of 300 squared plus 100 squared, about 316.2 pixels, and is
    // now 400, so the step is 83.8 / 400, about 0.21, inside the clamp.
    const std::vector<Case> cases = {
        {"a quick tap is a tap while its touch lasts",
         {{0, {{0, o, B}}}, {0.2f, {{0, o, E}}}},
         {.tap = true, .doubleTap = false, .longTap = false, .tapAt = o}},
        {"released exactly at the long-tap duration with two taps: a double tap",
         {{0, {{0, o, B, {}, 2}}}, {1.0f, {{0, {101, 99}, E, {}, 2}}}},
         {.doubleTap = true, .longTap = false, .tapAt = Vector2{101, 99}}},
        {"held longer than the duration with two taps: a long tap, not a double tap",
         {{0, {{0, o, B, {}, 2}}}, {1.01f, {{0, {105, 100}, E, {}, 2}}}},
         {.doubleTap = false, .longTap = true, .tapAt = Vector2{105, 100}}},
        {"a canceled touch held long is a long tap too",
         {{0, {{0, o, B}}}, {1.5f, {{0, o, C}}}},
         {.longTap = true}},
        {"a straight vertical swipe sets no swipe however long, and releases the finger",
         {{0, {{0, {500, 100}, B}}}, {0.3f, {{0, {550, 1500}, E}}}},
         {.swipe = Vector2{}, .tracked = game::kNoFinger}},
        {"horizontal travel of exactly the threshold is no swipe",
         {{0, {{0, {500, 100}, B}}}, {0.3f, {{0, {600, 100}, E}}}},
         {.swipe = Vector2{}}},
        {"a diagonal swipe sets both components",
         {{0, {{0, o, B}}}, {0.1f, {{0, {250, 300}, M}}}, {0.3f, {{0, {400, 500}, E}}}},
         {.swipe = Vector2{300, 400}, .tracked = game::kNoFinger}},
        {"a leftward swipe is negative",
         {{0, {{0, {600, 100}, B}}}, {0.3f, {{0, {300, 80}, E}}}},
         {.swipe = Vector2{-300, -20}}},
        {"a swipe released at the time limit sets nothing but releases the finger",
         {{0, {{0, o, B}}}, {1.0f, {{0, {500, 100}, E}}}},
         {.swipe = Vector2{}, .tracked = game::kNoFinger}},
        {"the swipe stays tracked while the finger is down",
         {{0, {{3, o, B}}}, {0.1f, {{3, {300, 100}, M}}}},
         {.tracked = 3}},
        {"the joystick is zero in the frame a touch begins", {{0, {{0, o, B}}}}, {.joystick = Vector2{}}},
        {"and a unit vector while the finger is away from where it went down",
         {{0, {{0, o, B}}}, {0.1f, {{0, {103, 104}, M}}}},
         {.joystick = Vector2{0.6f, 0.8f}}},
        {"a finger resting away from its start keeps the direction",
         {{0, {{0, o, B}}}, {0.1f, {{0, {90, 100}, M}}}, {0.2f, {{0, {90, 100}, S}}}},
         {.joystick = Vector2{-1, 0}}},
        {"a finger back on its start point gives zero (no dead zone, no division by zero)",
         {{0, {{0, o, B}}}, {0.1f, {{0, {120, 100}, M}}}, {0.2f, {{0, o, M}}}},
         {.joystick = Vector2{}}},
        {"a tiny movement is a full direction",
         {{0, {{0, o, B}}}, {0.1f, {{0, {100, 100.01f}, M}}}},
         {.joystick = Vector2{0, 1}}},
        {"the joystick is zero in the frame the touch ends",
         {{0, {{0, o, B}}}, {0.1f, {{0, {300, 100}, M}}}, {0.2f, {{0, {300, 100}, E}}}},
         {.joystick = Vector2{}}},
        {"no touch clears everything",
         {{0, {{0, o, B, {}, 2}}}, {0.3f, {{0, {400, 300}, E, {}, 2}}}, {0.4f, {}}},
         {.tap = false,
          .doubleTap = false,
          .longTap = false,
          .tapAt = Vector2{},
          .swipe = Vector2{},
          .joystick = Vector2{},
          .zoom = 0,
          .rotate = 0}},
        {"three fingers freeze every property, but a tracked finger lifting among them is let go",
         {{0, {{0, o, B}}},
          {0.1f, {{0, {200, 100}, M}}},
          {0.2f, {{0, {200, 500}, E}, {1, {700, 700}, B}, {2, {10, 10}, B}}}},
         {.tap = true, .joystick = Vector2{1, 0}, .zoom = 0, .rotate = 0, .tracked = game::kNoFinger}},
        {"the frame a second finger goes down computes the pinch but not the turn",
         {{0, {{0, {200, 200}, B}}}, {0.1f, {{0, o, M, {-100, -100}}, {1, {500, 100}, B}}}},
         {.zoom = (400 - std::sqrt(300.0f * 300 + 100 * 100)) / kDpi, .rotate = 0}},
        {"spreading far is clamped to the largest step",
         {Pair(0, {400, 400}, {0, 400}, {600, 400}, {1000, 400})},
         {.zoom = 0.5f}},
        {"pinching far is clamped to the most negative step",
         {Pair(0, {0, 400}, {400, 400}, {1000, 400}, {600, 400})},
         {.zoom = -0.2f}},
        {"turning the line between the fingers clockwise is positive",
         {Pair(0, {500, 500}, {500, 500}, {500, 700}, {700, 500})},
         {.zoom = 0, .rotate = 90}},
        {"turning it counter-clockwise is negative",
         {Pair(0, {500, 500}, {500, 500}, {700, 500}, {500, 700})},
         {.rotate = -90}},
        {"crossing straight down is a near full turn: no wrapping",
         {Pair(0, {500, 500}, {500, 500}, {490, 400}, {510, 400})},
         {.rotate = 2 * (180 - std::atan2(10.0f, 100.0f) * 57.2957795f)}},
        {"a pair over the UI changes nothing",
         {{0, {{0, o, B}}}, {0.1f, {{0, o, S}, {1, {900, 900}, M, {300, 300}}}, true}},
         {.zoom = 0, .rotate = 0}},
        {"a pair keeps the last single-finger joystick",
         {{0, {{0, o, B}}},
          {0.1f, {{0, {100, 50}, M}}},
          Pair(0.2f, {100, 50}, {100, 50}, {300, 300}, {900, 900})},
         {.joystick = Vector2{0, -1}}},
        {"when one finger of a pair lifts, the joystick measures from where the single touch began",
         {{0, {{0, o, B}}}, {0.1f, {{0, o, S}, {1, {100, 400}, B}}}, {0.2f, {{1, {100, 300}, M}}}},
         {.joystick = Vector2{0, 1}}},
        {"a tracked finger that ends during a pair is let go: a pinch is no swipe",
         {{0, {{0, o, B}}}, {0.2f, {{0, {150, 100}, E}, {1, {700, 700}, S}}}},
         {.swipe = Vector2{}, .tracked = game::kNoFinger}},
        {"a motionless tap after a pinch, reusing the first finger's id, is no swipe",
         {{0, {{0, {100, 900}, B}}},
          {0.05f, {{0, {100, 900}, S}, {1, {300, 900}, B}}},
          Pair(0.1f, {100, 900}, {50, 900}, {300, 900}, {400, 900}),
          {0.2f, {{0, {50, 900}, E}, {1, {400, 900}, E}}},
          {0.3f, {}},
          {0.5f, {{0, {900, 600}, B}}},
          {0.6f, {{0, {900, 600}, E}}}},
         {.swipe = Vector2{}, .tracked = game::kNoFinger}},
        {"a tracked finger gone from the list unseen is let go; the next touch swipes from its own start",
         {{0, {{0, o, B}}},
          {0.2f, {{1, {700, 700}, S}}},
          {2.0f, {{0, {400, 120}, B}}},
          {2.5f, {{0, {520, 130}, E}}}},
         {.swipe = Vector2{120, 10}, .tracked = game::kNoFinger}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; the checks below are EXPECTs, so a failing row does
        // not stop the later ones.
        SCOPED_TRACE(c.what);
        GestureState s = Play(c.frames);
        const Expect& e = c.expect;
        if (e.tap) {
            EXPECT_EQ(s.isTap, *e.tap);
        }
        if (e.doubleTap) {
            EXPECT_EQ(s.isDoubleTap, *e.doubleTap);
        }
        if (e.longTap) {
            EXPECT_EQ(s.isLongTap, *e.longTap);
        }
        if (e.tapAt) {
            EXPECT_TRUE(Same(s.tapPosition, *e.tapAt)) << Str(s.tapPosition);
        }
        // Whether a swipe counts is decided by the horizontal travel, which must exceed 100
        // pixels: (50, 1400) is expected to leave zero, while (-300, -20) is kept whole, small
        // vertical part included.
        if (e.swipe) {
            EXPECT_TRUE(Same(s.swipe, *e.swipe)) << Str(s.swipe);
        }
        // The direction is normalised from the touch's start: (103, 104) against (100, 100) is (3,
        // 4), of length 5, hence (0.6, 0.8).
        if (e.joystick) {
            EXPECT_TRUE(Same(s.joystick, *e.joystick)) << Str(s.joystick);
        }
        // The clamped rows change the distance by 800 pixels, two inches at this density, and are
        // expected to stop at 0.5 when spreading and at -0.2 when pinching.
        if (e.zoom) {
            EXPECT_NEAR(s.zoom, *e.zoom, 1e-4f);
        }
        // The turn is the new angle minus the old one. In the crossing row the line goes from
        // (-10, -100), about -174.3 degrees, to (10, -100), about 174.3, so the result is about
        // 348.6 and not the short way of -11.4.
        if (e.rotate) {
            EXPECT_NEAR(s.rotateAngle, *e.rotate, 1e-2f);
        }
        if (e.tracked) {
            EXPECT_EQ(s.fingerId, *e.tracked);
        }
    }
}

TEST(Gestures, SwipeAndTapsLastOneFrameAfterTheLift) {
    std::vector<Frame> frames = {{0, {{0, {100, 100}, B, {}, 2}}}, {0.3f, {{0, {400, 100}, E, {}, 2}}}};
    GestureState s = Play(frames);
    EXPECT_TRUE(s.isDoubleTap);
    EXPECT_TRUE(Same(s.swipe, {300, 0}));
    // Playing on from s is what makes this a test of clearing; a fresh state would pass the checks
    // below without having held anything.
    s = Play({{0.32f, {}}}, s);
    EXPECT_FALSE(s.isDoubleTap);
    EXPECT_TRUE(Same(s.swipe, {}));
    EXPECT_FALSE(s.isTap);
}

// Angles grow clockwise to 180 on the right and are negative on the left. The jump from 180 to
// nearly -180 at straight down is what gives the crossing row above its near full turn.
TEST(Gestures, AngleFromUpIsSignedByTheSide) {
    EXPECT_NEAR(game::AngleFromUp({0, 1}), 0, 1e-4f);
    EXPECT_NEAR(game::AngleFromUp({1, 0}), 90, 1e-4f);
    EXPECT_NEAR(game::AngleFromUp({-1, 0}), -90, 1e-4f);
    EXPECT_NEAR(game::AngleFromUp({0, -1}), 180, 1e-4f); // x of 0 counts as right of up
    EXPECT_NEAR(game::AngleFromUp({-1, -1}), -135, 1e-4f);
}
