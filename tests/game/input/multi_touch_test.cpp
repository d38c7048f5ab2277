// The touch reader on the main camera, fed through the world's touch list as the window shell feeds it.
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "game/flow/game_fixture.h"
#include "game/input/multi_touch.h"
#include "game/input/test_script.h"

using namespace gametest;

class TouchReader : public GameTest {
protected:
    void SetUp() override {
        screen.dpi = 400;
        world.SetService<engine::Screen>(&screen);
    }
    void TearDown() override { touch.Detach(); }
    MultiTouch* Make() {
        touch.Attach(world);
        return world.CreateGameObject("Main Camera")->AddComponent<MultiTouch>();
    }
    double Now() const { return world.time(); }

    engine::Screen screen;
    engine::TouchInput touch{&world.log()};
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
    EXPECT_NEAR(mt->Zoom(), 100 / fallback, 1e-4f);
}

TEST_F(TouchReader, WithoutATouchSourceTheDirectionsStayAsABotSetsThem) {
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
    EXPECT_GE(count("IsTap"), 1);
    EXPECT_EQ(count("Swipe Left"), 1);
    EXPECT_EQ(count("Swipe Up"), 1);
    EXPECT_EQ(count("Swipe Right") + count("Swipe Down") + count("IsDoubleTap") + count("IsLongTap"), 0);
    Frames(1);
    // Two fingers turning a quarter turn clockwise turn the dial by the reader's angle about its own z.
    touch.FingerDown(1, 2, {500, 500}, Now());
    touch.FingerDown(1, 3, {500, 700}, Now());
    Frames(1);
    EXPECT_TRUE(dial->transform().rotation() == Quaternion::identity());
    touch.FingerMove(1, 3, {700, 500}, Now());
    Frames(1);
    EXPECT_NEAR(mt->RotateAngle(), 90, 1e-3f);
    EXPECT_LT(Quaternion::Angle(dial->transform().rotation(), Quaternion::AngleAxis(90, Vector3::forward())),
              0.01f);
}
