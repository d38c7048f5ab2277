// The touch reader on the main camera, fed through the world's touch list and key and pad state as the
// window shell feeds them.
#include "engine/input/key_pad_input.h"
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "game/flow/game_fixture.h"
#include "game/input/multi_touch.h"
#include "game/input/test_script.h"

#include <cmath>
#include <functional>

using namespace gametest;

// Fixture that gives the reader a 400 dpi screen and its own touch and key sources. Make attaches
// the sources and creates the reader; a test that skips Make runs without a source, and one that
// needs another density has to change screen before calling it.
class TouchReader : public GameTest {
protected:
    void SetUp() override {
        screen.dpi = 400;
        world.SetService<engine::Screen>(&screen);
    }
    void TearDown() override {
        // The sources are members of this fixture and go before the base's, so they are taken out
        // of the world first.
        touch.Detach();
        keys.Detach();
    }
    MultiTouch* Make() {
        touch.Attach(world);
        keys.Attach(world);
        return world.CreateGameObject("Main Camera")->AddComponent<MultiTouch>();
    }
    double Now() const { return world.time(); }

    engine::Screen screen;
    engine::TouchInput touch{&world.log()};
    engine::KeyPadInput keys;
};

TEST_F(TouchReader, TheJoystickFollowsAFingerDraggedOnTheScreen) {
    MultiTouch* mt = Make();
    EXPECT_FLOAT_EQ(mt->minSwipeDistancePixels, 100);
    touch.FingerDown(1, 5, {500, 500}, Now());
    Frames(1);
    EXPECT_TRUE(mt->IsTap());
    EXPECT_TRUE(mt->Joystick() == Vector2{});
    touch.FingerMove(1, 5, {500, 800}, Now());
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(0, 1));
    Frames(3); // resting away from the start keeps the direction
    EXPECT_TRUE(mt->Joystick() == Vector2(0, 1));
    // Measured from where the finger went down, (500, 500), and not from its last place, (500,
    // 800): the travel is (-300, 0), hence straight left.
    touch.FingerMove(1, 5, {200, 500}, Now());
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(-1, 0));
    touch.FingerUp(1, 5, {200, 500}, Now());
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2{});
    EXPECT_TRUE(mt->Swipe() == Vector2(-300, 0)); // a quick drag to the left is a swipe too
    Frames(1);
    EXPECT_TRUE(mt->Swipe() == Vector2{});
    EXPECT_FALSE(mt->IsTap());
}

TEST_F(TouchReader, APinchReadsTheScreensDensity) {
    MultiTouch* mt = Make();
    // Both fingers go down before a frame runs, so the first frame sees them 200 pixels apart and
    // unmoved. The next sees 280: 80 pixels at 400 per inch is 0.2.
    touch.FingerDown(1, 1, {400, 1000}, Now());
    touch.FingerDown(1, 2, {600, 1000}, Now());
    Frames(1);
    touch.FingerMove(1, 1, {360, 1000}, Now());
    touch.FingerMove(1, 2, {640, 1000}, Now());
    Frames(1);
    EXPECT_NEAR(mt->Zoom(), 80.0f / 400, 1e-4f);
}

TEST_F(TouchReader, AScreenWithoutADensityGetsAFallbackAndSaysSo) {
    screen.dpi = 0;
    MultiTouch* mt = Make();
    const float fallback = engine::UsableDpi(0, screen.height);
    EXPECT_GT(fallback, 100);
    EXPECT_FLOAT_EQ(mt->dpi(), fallback);
    EXPECT_FLOAT_EQ(mt->minSwipeDistancePixels, fallback * 0.25f);
    bool said = false;
    for (auto& l : lines)
        said = said || l.second.find("no usable density") != std::string::npos;
    EXPECT_TRUE(said);
    // The pinch stays a finite number.
    touch.FingerDown(1, 1, {400, 1000}, Now());
    touch.FingerDown(1, 2, {600, 1000}, Now());
    Frames(1);
    touch.FingerMove(1, 2, {700, 1000}, Now());
    Frames(1);
    // One finger moves, taking the distance from 200 to 300 pixels. Divided by the raw density of
    // 0 that would be infinite.
    EXPECT_NEAR(mt->Zoom(), 100 / fallback, 1e-4f);
}

TEST_F(TouchReader, WithoutATouchSourceTheDirectionsStayAsABotSetsThem) {
    // Created without Make, so no source is attached. With a source and no finger the joystick
    // would be reset to zero; here the value set by hand has to survive the frames.
    auto* mt = world.CreateGameObject("Main Camera")->AddComponent<MultiTouch>();
    mt->joystick = {1, 0};
    Frames(3);
    EXPECT_TRUE(mt->Joystick() == Vector2(1, 0));
}

TEST_F(TouchReader, TheDebugCompanionLogsWhatItSeesAndTurnsWithTwoFingers) {
    MultiTouch* mt = Make();
    GameObject* dial = world.CreateGameObject("Dial");
    auto* companion = dial->AddComponent<TestScript>();
    companion->multiTouch = mt;
    auto count = [this](const char* text) {
        int n = 0;
        for (auto& l : lines)
            n += l.second == text;
        return n;
    };
    // A quick drag up and to the left.
    touch.FingerDown(1, 1, {500, 500}, Now());
    Frames(1);
    touch.FingerMove(1, 1, {200, 700}, Now());
    Frames(1);
    touch.FingerUp(1, 1, {200, 700}, Now());
    Frames(1);
    // A tap is reported in each frame of the touch, so its count is left open; the swipe lives for
    // one frame and must be logged exactly once a direction. Travel of (-300, 200) is both left
    // and up.
    EXPECT_GE(count("IsTap"), 1);
    EXPECT_EQ(count("Swipe Left"), 1);
    EXPECT_EQ(count("Swipe Up"), 1);
    EXPECT_EQ(count("Swipe Right") + count("Swipe Down") + count("IsDoubleTap") + count("IsLongTap"), 0);
    Frames(1);
    // Two fingers turning a quarter turn clockwise turn the dial by the reader's angle about its own z.
    touch.FingerDown(1, 2, {500, 500}, Now());
    touch.FingerDown(1, 3, {500, 700}, Now());
    // The frame in which the pair goes down gives no turn, so the dial must still be unturned
    // here.
    Frames(1);
    EXPECT_TRUE(dial->transform().rotation() == Quaternion::identity());
    // Seen from the still finger the other goes from (0, 200), straight up, to (200, 0), straight
    // right: from 0 to 90 degrees.
    touch.FingerMove(1, 3, {700, 500}, Now());
    Frames(1);
    EXPECT_NEAR(mt->RotateAngle(), 90, 1e-3f);
    EXPECT_LT(Quaternion::Angle(dial->transform().rotation(), Quaternion::AngleAxis(90, Vector3::forward())),
              0.01f);
}

TEST_F(TouchReader, ATapAfterAPinchIsNeverASwipe) {
    // However the two fingers of a pinch lift, the next touch (which takes finger id 0 again) is a tap
    // where it lands, not a swipe from where the pinch began.
    struct Case {
        const char* what;
        std::vector<int> liftOrder; // one entry per frame: the finger lifted (-1: both at once)
    };
    const Case cases[] = {{"both fingers lift together", {-1}},
                          {"the first finger lifts first", {1, 2}},
                          {"the second finger lifts first", {2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        touch.Detach();
        touch.Attach(world);
        MultiTouch* mt = Make();
        touch.FingerDown(1, 1, {100, 900}, Now());
        Frames(1);
        // The second finger comes a frame after the first, so the first has been taken up as a
        // possible swipe before the pinch starts.
        touch.FingerDown(1, 2, {300, 900}, Now());
        Frames(1);
        touch.FingerMove(1, 1, {50, 900}, Now());
        touch.FingerMove(1, 2, {400, 900}, Now());
        Frames(1);
        for (int lift : c.liftOrder) {
            // -1 passes both tests and lifts the two fingers in the same frame; 1 and 2 lift one
            // each.
            if (lift != 2) touch.FingerUp(1, 1, {50, 900}, Now());
            if (lift != 1) touch.FingerUp(1, 2, {400, 900}, Now());
            Frames(1);
        }
        Frames(1);
        touch.FingerDown(1, 9, {900, 600}, Now());
        Frames(1);
        ASSERT_NE(touch.FindTouch(0), nullptr) << "the tap reuses finger id 0";
        touch.FingerUp(1, 9, {900, 600}, Now());
        Frames(1);
        // Had the pinch's first finger stayed tracked from (100, 900), this lift at (900, 600)
        // would read as a swipe of (800, -300).
        EXPECT_TRUE(mt->Swipe() == Vector2{}) << mt->Swipe().x << ", " << mt->Swipe().y;
        Frames(1);
        // A real swipe afterwards is still one.
        touch.FingerDown(1, 3, {200, 600}, Now());
        Frames(1);
        touch.FingerMove(1, 3, {600, 600}, Now());
        Frames(1);
        touch.FingerUp(1, 3, {600, 600}, Now());
        Frames(1);
        EXPECT_TRUE(mt->Swipe() == Vector2(400, 0));
        // Removed so that the next case's reader does not run beside this one.
        world.Destroy(&mt->gameObject());
        Frames(1);
    }
}

TEST_F(TouchReader, KeysSteerInEightDirectionsAtFullLength) {
    MultiTouch* mt = Make();
    using engine::Key;
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<Key> held;
        Vector2 joystick;
    };
    // Opposite keys cancel and what is left is brought to length 1: Up and Right give (1, 1),
    // scaled to about (0.71, 0.71), while Left, Right and Up give plain (0, 1).
    const Case cases[] = {{{Key::Right}, {1, 0}},
                          {{Key::A}, {-1, 0}},
                          {{Key::Up}, {0, 1}},
                          {{Key::S}, {0, -1}},
                          {{Key::Up, Key::Right}, {d, d}},
                          {{Key::W, Key::A}, {-d, d}},
                          {{Key::Down, Key::D}, {d, -d}},
                          {{Key::Left, Key::Right}, {}},
                          {{Key::Left, Key::Right, Key::Up}, {0, 1}}};
    for (const Case& c : cases) {
        for (Key k : c.held)
            keys.KeyDown(k);
        Frames(1);
        EXPECT_LT((mt->Joystick() - c.joystick).magnitude(), 1e-5f)
            << "held " << c.held.size() << " keys: " << mt->Joystick().x << ", " << mt->Joystick().y;
        keys.ReleaseAll();
        Frames(1);
        EXPECT_TRUE(mt->Joystick() == Vector2{}) << "let go, the joystick is released";
    }
}

TEST_F(TouchReader, APadsStickSteersInProportionBeyondItsDeadZone) {
    MultiTouch* mt = Make();
    mt->padDeadZone = 0.2f;
    struct Case {
        int x, y; // as the pad reports them: y down
        Vector2 joystick;
    };
    // Length beyond the dead zone is stretched over the rest: (5000, -3000) has length 5831, 0.18
    // of full scale and under 0.2, so nothing; 19660 is 0.6, giving (0.6 - 0.2) / 0.8 = 0.5. The
    // corner has length 1.41 before it is cut to 1.
    const Case cases[] = {{5000, -3000, {}},      // resting a little off centre: nothing
                          {32767, 0, {1, 0}},     // pushed all the way right
                          {0, 32767, {0, -1}},    // pulled all the way down (the screen's y is up)
                          {0, -19660, {0, 0.5f}}, // 0.6 of the way up: half of the speed
                          {-32768, -32768, {-std::sqrt(0.5f), std::sqrt(0.5f)}}}; // a corner: length 1
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        keys.PadStickX(4, c.x);
        keys.PadStickY(4, c.y);
        Frames(1);
        EXPECT_LT((mt->Joystick() - c.joystick).magnitude(), 1e-3f)
            << mt->Joystick().x << ", " << mt->Joystick().y;
        EXPECT_EQ(mt->KeyPadSteers(), c.joystick != Vector2{});
    }
}

TEST_F(TouchReader, WhicheverMovedLastSteers) {
    MultiTouch* mt = Make();
    touch.FingerDown(1, 1, {500, 500}, Now());
    Frames(1);
    touch.FingerMove(1, 1, {500, 800}, Now()); // the finger drags up and stays there
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(0, 1));
    keys.KeyDown(engine::Key::Right);
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(1, 0)) << "the key moved last";
    EXPECT_TRUE(mt->KeyPadSteers());
    Frames(3);
    EXPECT_TRUE(mt->Joystick() == Vector2(1, 0)) << "a finger resting where it was does not take over";
    // Right is still held, yet the finger's new movement wins. Its direction is again taken from
    // (500, 500).
    touch.FingerMove(1, 1, {200, 500}, Now());
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(-1, 0)) << "the finger moved last";
    EXPECT_FALSE(mt->KeyPadSteers());
    // Right has not been let go, so adding Up gives the diagonal and not plain up.
    keys.KeyDown(engine::Key::Up);
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(std::sqrt(0.5f), std::sqrt(0.5f)));
    keys.ReleaseAll();
    Frames(1);
    EXPECT_TRUE(mt->Joystick() == Vector2(-1, 0)) << "keys let go: the finger still held steers again";
}

TEST_F(TouchReader, HoldingRightAMomentIsOneRightSwipe) {
    MultiTouch* mt = Make();
    // Frames needed to reach the hold time, rounded up. The small subtraction keeps float error
    // from adding a frame: 30.00001 would otherwise round up to 31.
    const int holdFrames = static_cast<int>(std::ceil(mt->holdRightToSwipe * 60 - 1e-3f));
    struct Case {
        const char* what;
        std::function<void(bool)> hold; // down (true) or up
    };
    const Case cases[] = {
        {"the right arrow",
         [&](bool on) { on ? keys.KeyDown(engine::Key::Right) : keys.KeyUp(engine::Key::Right); }},
        {"D", [&](bool on) { on ? keys.KeyDown(engine::Key::D) : keys.KeyUp(engine::Key::D); }},
        {"the pad's stick", [&](bool on) { keys.PadStickX(2, on ? 30000 : 0); }},
        {"the D-pad", [&](bool on) {
             on ? keys.PadButtonDown(2, engine::PadButton::DPadRight)
                : keys.PadButtonUp(2, engine::PadButton::DPadRight);
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hold(true); // a quick tap first: no swipe
        // Two frames short of the hold time. The release must also drop the time gathered so far,
        // or the second hold would swipe early and firstAt would be too small.
        Frames(holdFrames - 2);
        c.hold(false);
        Frames(1);
        EXPECT_TRUE(mt->Swipe() == Vector2{});
        c.hold(true);
        int swipes = 0, firstAt = -1;
        // Counting from 1 makes f the number of frames held, to be compared with holdFrames. Three
        // times the hold time is long enough for a repeated swipe to show.
        for (int f = 1; f <= holdFrames * 3; ++f) {
            Frames(1);
            if (mt->Swipe().x > 0) {
                swipes++;
                if (firstAt < 0) firstAt = f;
                EXPECT_FLOAT_EQ(mt->Swipe().y, 0) << "not an upward swipe";
            }
        }
        EXPECT_EQ(swipes, 1) << "one swipe, for one frame, however long it is held";
        EXPECT_EQ(firstAt, holdFrames);
        c.hold(false);
        Frames(1);
    }
}
