// The frame's touch list, fed by SDL finger events pushed through SDL's own queue.
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/sdl_touch.h"
#include "engine/input/touch_input.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using engine::TouchPhase;
using engine::Vector2;

constexpr float kW = 1000, kH = 2000;

// Pixel positions come from floats of SDL's 0 to 1 range: equal to a thousandth of a pixel.
::testing::AssertionResult Close(Vector2 a, Vector2 b) {
    if (std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input.SetDpi(400); // tap slop of 0.25 inch: 100 pixels
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // x and y as SDL gives them: 0 to 1 across the window, y downward.
    void Push(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Delivers the queued events at time now and makes the next frame's list.
    const std::vector<engine::Touch>& Frame(double now) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            engine::FeedSdlTouchEvent(input, e, {kW, kH}, now);
        input.BeginFrame();
        return input.touches();
    }
    // A quick tap: down and up at one place.
    void Tap(float x, float y, double down, double up, SDL_FingerID finger = 1) {
        Push(SDL_FINGERDOWN, finger, x, y);
        Frame(down);
        Push(SDL_FINGERUP, finger, x, y);
        Frame(up);
    }

    engine::Log log;
    engine::TouchInput input{&log};
};

TEST_F(TouchTest, AFingerGoesThroughItsPhasesWithPixelPositionsFromTheLowerLeft) {
    Push(SDL_FINGERDOWN, 3, 0.25f, 0.75f);
    auto t = Frame(0.0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_TRUE(Close(t[0].position, Vector2(250, 500)));
    EXPECT_TRUE(Close(t[0].deltaPosition, Vector2(0, 0)));

    t = Frame(0.02);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Stationary);

    Push(SDL_FINGERMOTION, 3, 0.30f, 0.70f);
    Push(SDL_FINGERMOTION, 3, 0.35f, 0.65f);
    t = Frame(0.04);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    EXPECT_TRUE(Close(t[0].position, Vector2(350, 700)));
    EXPECT_TRUE(Close(t[0].deltaPosition, Vector2(100, 200))) << "both moves of the frame add up";

    Push(SDL_FINGERUP, 3, 0.40f, 0.65f);
    t = Frame(0.06);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Close(t[0].deltaPosition, Vector2(50, 0)));

    EXPECT_TRUE(Frame(0.08).empty());
}

TEST_F(TouchTest, APressAndLiftWithinOneFrameIsSeenInTwoFrames) {
    Push(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Push(SDL_FINGERUP, 1, 0.5f, 0.5f);
    auto t = Frame(0.0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    t = Frame(0.016);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame(0.032).empty());
}

TEST_F(TouchTest, FingerIdsAreSmallStableAndReused) {
    Push(SDL_FINGERDOWN, 100, 0.1f, 0.1f);
    Push(SDL_FINGERDOWN, 200, 0.9f, 0.9f);
    auto t = Frame(0);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].fingerId, 0);
    EXPECT_EQ(t[1].fingerId, 1);
    Push(SDL_FINGERUP, 100, 0.1f, 0.1f);
    Frame(0.1);
    Frame(0.2); // the lifted finger leaves the list
    Push(SDL_FINGERDOWN, 300, 0.5f, 0.5f);
    t = Frame(0.3);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].fingerId, 1) << "the remaining finger keeps its id";
    EXPECT_EQ(t[1].fingerId, 0) << "the new finger takes the free one";
    EXPECT_EQ(t[1].phase, TouchPhase::Began);
}

TEST_F(TouchTest, TapCountCountsQuickTapsAtOnePlace) {
    struct Case {
        const char* what;
        double gap;  // from lifting the first tap to the second going down
        double hold; // how long the first tap is held
        float moveX; // how far (0..1 of the width) the second tap is from the first
        int expected;
    } cases[] = {
        {"quick second tap at the same place", 0.1, 0.1, 0, 2},
        {"a little way off still counts", 0.1, 0.1, 0.05f, 2},
        {"too far away", 0.1, 0.1, 0.2f, 1},
        {"too long a pause", 0.5, 0.1, 0, 1},
        {"the first touch was held, not tapped", 0.1, 0.8, 0, 1},
    };
    double t = 10;
    for (const Case& c : cases) {
        Tap(0.5f, 0.5f, t, t + c.hold);
        double second = t + c.hold + c.gap;
        Push(SDL_FINGERDOWN, 2, 0.5f + c.moveX, 0.5f);
        auto list = Frame(second);
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_EQ(list[0].tapCount, c.expected) << c.what;
        Push(SDL_FINGERUP, 2, 0.5f + c.moveX, 0.5f);
        Frame(second + 0.05);
        t = second + 10; // far apart, so that the cases do not chain
    }
}

TEST_F(TouchTest, TapsChainAndADragBreaksTheChain) {
    Tap(0.5f, 0.5f, 0.0, 0.1);
    Tap(0.5f, 0.5f, 0.2, 0.3);
    Push(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    EXPECT_EQ(Frame(0.4)[0].tapCount, 3);
    // This third touch drags away before lifting: the next one starts afresh.
    Push(SDL_FINGERMOTION, 1, 0.9f, 0.5f);
    Frame(0.45);
    Push(SDL_FINGERUP, 1, 0.5f, 0.5f);
    Frame(0.5);
    Push(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    EXPECT_EQ(Frame(0.6)[0].tapCount, 1);
}

TEST_F(TouchTest, TheMouseIsOneFingerAndTouchEchoesAreDropped) {
    // With SDL's mouse-to-touch hint, the mouse arrives as a finger of the mouse's touch device.
    Push(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    auto t = Frame(0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(Close(t[0].position, Vector2(500, 1000)));
    // A real touch makes SDL send a mouse event too: it must not become a second touch.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 10;
    m.button.y = 10;
    ASSERT_EQ(SDL_PushEvent(&m), 1);
    m.type = SDL_MOUSEMOTION;
    m.motion.which = SDL_TOUCH_MOUSEID;
    ASSERT_EQ(SDL_PushEvent(&m), 1);
    EXPECT_EQ(Frame(0.1).size(), 1u);
    // The same finger id on another device is another finger.
    Push(SDL_FINGERDOWN, 0, 0.2f, 0.2f, 7);
    EXPECT_EQ(Frame(0.2).size(), 2u);
}

TEST_F(TouchTest, OddEventsAreLoggedAndDoNoHarm) {
    Push(SDL_FINGERUP, 9, 0.5f, 0.5f);     // lifted without going down
    Push(SDL_FINGERMOTION, 9, 0.5f, 0.5f); // moved without going down: nothing to do
    Push(SDL_FINGERDOWN, 4, NAN, 0.5f);
    EXPECT_TRUE(Frame(0).empty());
    EXPECT_EQ(input.oddEvents(), 2);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2);

    // Outside the window: held at its edge.
    Push(SDL_FINGERDOWN, 5, 1.7f, -0.3f);
    auto t = Frame(0.1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(Close(t[0].position, Vector2(kW, kH)));

    // Down twice: the second is taken as a move of the same finger.
    Push(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    t = Frame(0.2);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
}

TEST_F(TouchTest, FingersBeyondTheLimitAreIgnored) {
    engine::TouchSettings s;
    s.maxTouches = 3;
    engine::TouchInput small(&log, s);
    for (int i = 0; i < 5; ++i)
        small.FingerDown(1, i, {10.0f * i, 10}, 0);
    small.BeginFrame();
    EXPECT_EQ(small.touchCount(), 3);
    small.FingerUp(1, 4, {0, 0}, 0.1); // one that was ignored: no harm
    small.FingerUp(1, 0, {0, 0}, 0.1);
    small.BeginFrame();
    EXPECT_EQ(small.touchCount(), 3);
}

TEST_F(TouchTest, LosingFocusCancelsEveryFingerAndBreaksTheTapChain) {
    Tap(0.5f, 0.5f, 0, 0.05);
    Push(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Push(SDL_FINGERDOWN, 2, 0.1f, 0.5f);
    Frame(0.1);
    input.CancelAll();
    auto t = Frame(0.2);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(t[1].phase, TouchPhase::Canceled);
    EXPECT_TRUE(Frame(0.3).empty());
    // The platform's own lift after the cancel is nothing new.
    Push(SDL_FINGERUP, 1, 0.5f, 0.5f);
    EXPECT_TRUE(Frame(0.35).empty());
    Push(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    EXPECT_EQ(Frame(0.4)[0].tapCount, 1);
}

TEST(TouchService, TheWorldsFrameSeesTheListMadeAtItsStart) {
    engine::TypeRegistry registry;
    engine::World world(registry);
    EXPECT_TRUE(engine::Touches(world).empty()) << "no touch service: an empty list";
    engine::TouchInput input;
    input.Attach(world);
    int seen = -1;
    engine::TouchPhase phase{};
    world.AddSystem(engine::Phase::AfterRoutines, [&] {
        seen = engine::TouchCount(world);
        if (seen) phase = engine::Touches(world)[0].phase;
    });
    input.FingerDown(0, 0, {5, 5}, 0);
    world.Step(1.0f / 60);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(phase, TouchPhase::Began);
    input.Detach();
    EXPECT_TRUE(engine::Touches(world).empty());
}

TEST(ScreenService, DensityFallsBackToAPhoneOfTheWindowsHeight) {
    struct Case {
        float reported;
        int height;
        float expected;
    } cases[] = {{326, 1280, 326}, {0, 1920, 400}, {-1, 1280, 1280 / 4.8f}, {NAN, 960, 200}, {0, 0, 400}};
    for (const Case& c : cases)
        EXPECT_NEAR(engine::UsableDpi(c.reported, c.height), c.expected, 1e-3f) << c.reported;
    engine::TypeRegistry registry;
    engine::World world(registry);
    EXPECT_EQ(engine::ScreenSize(world), Vector2(1080, 1920));
    engine::Screen s{720, 1280, 0};
    world.SetService<engine::Screen>(&s);
    EXPECT_EQ(engine::ScreenSize(world), Vector2(720, 1280));
    EXPECT_NEAR(engine::ScreenDpi(world), 1280 / 4.8f, 1e-3f);
    world.SetService<engine::Screen>(nullptr);
}

} // namespace
