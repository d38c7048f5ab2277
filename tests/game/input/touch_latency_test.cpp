// How many frames pass from a finger's event to the player walking by it, in the game's own session: the
// touch list is made at the start of the frame after the event, and the joystick and the player read it
// in that same frame. Prints the figure; fails if a frame of delay creeps in.
#include "engine/input/screen.h"
#include "engine/input/touch_input.h"
#include "game/characters/player_controller.h"
#include "game/flow/session_fixture.h"
#include "game/input/multi_touch.h"

#include <cstdio>

using namespace gametest;

namespace {

constexpr int kFinger = 3;

using TouchLatency = SessionTest;

TEST_F(TouchLatency, TheFrameAfterAFingersEventTheJoystickAndThePlayerHaveIt) {
    ASSERT_NO_FATAL_FAILURE(StartSession(Headless(), SaveData{.openStage = 1, .tutorialDone = true}));
    engine::World& world = this->world();
    ASSERT_TRUE(
        StepUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Start; }, 10));
    Frames(60);
    engine::TouchInput* touch = world.service<engine::TouchInput>();
    ASSERT_NE(touch, nullptr);
    // A swipe to the right on the main screen starts the stage.
    const engine::Vector2 screen = engine::ScreenSize(world);
    touch->FingerDown(1, 1, {screen.x * 0.2f, screen.y * 0.5f}, world.time());
    for (int i = 1; i <= 5; ++i) {
        Frames(1);
        touch->FingerMove(1, 1, {screen.x * (0.2f + 0.1f * i), screen.y * 0.5f}, world.time());
    }
    Frames(1);
    touch->FingerUp(1, 1, {screen.x * 0.7f, screen.y * 0.5f}, world.time());
    ASSERT_TRUE(
        StepUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Play; }, 20));
    PlayerController* pc = GameManager::GM()->player->GetComponent<PlayerController>();
    MultiTouch* stick = world.FindObjectOfType<MultiTouch>();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(stick, nullptr);
    Frames(30);

    // The thumb lands, then pulls to the right between two frames.
    const engine::Vector2 centre{screen.x * 0.5f, screen.y * 0.3f};
    touch->FingerDown(1, kFinger, centre, world.time());
    Frames(1);
    ASSERT_EQ(stick->Joystick().sqrMagnitude(), 0) << "a finger that only landed steers nowhere";
    touch->FingerMove(1, kFinger, centre + engine::Vector2{screen.x * 0.12f, 0}, world.time());
    const engine::Vector3 before = pc->transform().position();
    int joystickFrames = -1, walkFrames = -1;
    for (int f = 1; f <= 3 && (joystickFrames < 0 || walkFrames < 0); ++f) {
        Frames(1);
        if (joystickFrames < 0 && stick->Joystick().x > 0.99f) joystickFrames = f;
        if (walkFrames < 0 && pc->transform().position().x > before.x) walkFrames = f;
    }
    std::printf("touch latency: the joystick reads the move in frame %d after the event, the player walks in "
                "frame %d\n",
                joystickFrames, walkFrames);
    EXPECT_EQ(joystickFrames, 1);
    EXPECT_EQ(walkFrames, 1);
    touch->FingerUp(1, kFinger, centre, world.time());
    Frames(1);
}

} // namespace
