// Keys and a gamepad playing the game's own session, fed to the key and pad state between frames as
// the window feeds it: holding right starts the stage from the main screen, and in play the keys and
// the stick walk the player as the touch joystick does.
#include "engine/input/key_pad_input.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/game_fixture.h"
#include "game/flow/save_system.h"
#include "game/session.h"

#include <cmath>
#include <filesystem>
#include <functional>

using namespace gametest;

namespace {

constexpr float kDt = 1.0f / 60;

class KeysPlay : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameStatics();
        dir_ = std::filesystem::temp_directory_path() /
               ("haultown-keys-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::RunOptions opts;
        opts.headless = true;
        opts.quiet = true;
        opts.dataDir = dir_.string();
        std::string err;
        ASSERT_TRUE(session_.Configure(opts, nullptr, err)) << err;
        // Stage 1 with the tutorial already seen, so play starts after the intro.
        ASSERT_TRUE(SaveSystem::Save(world(), SaveData{.openStage = 1, .tutorialDone = true}));
        ASSERT_TRUE(session_.LoadFirstScene());
        ASSERT_TRUE(
            RunUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Start; }, 10));
        Frames(60); // the main screen's fade-in is over
        keys_ = world().service<engine::KeyPadInput>();
        ASSERT_NE(keys_, nullptr);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    engine::World& world() { return session_.world(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world().Step(kDt);
    }
    template <class F>
    bool RunUntil(F done, float seconds) {
        for (int f = 0; f < static_cast<int>(seconds / kDt); ++f) {
            if (done()) return true;
            world().Step(kDt);
        }
        return done();
    }
    static bool InPlay() { return GameManager::GM() && GameManager::GM()->State() == GameState::Play; }
    static bool InStage() { return GameManager::GM() && GameManager::isStage; }
    void HoldRightToPlay() {
        keys_->KeyDown(engine::Key::Right);
        ASSERT_TRUE(RunUntil([] { return InStage(); }, 3));
        keys_->KeyUp(engine::Key::Right);
        ASSERT_TRUE(RunUntil([] { return InPlay(); }, 20));
    }
    PlayerController* Player() {
        GameManager* gm = GameManager::GM();
        return gm && gm->player ? gm->player->GetComponent<PlayerController>() : nullptr;
    }

    game::GameSession session_;
    std::filesystem::path dir_;
    engine::KeyPadInput* keys_ = nullptr;
};

TEST_F(KeysPlay, HoldingRightOnTheMainScreenStartsTheStageAndATapOfItDoesNot) {
    keys_->KeyDown(engine::Key::Right); // a tap: a tenth of a second
    Frames(6);
    keys_->KeyUp(engine::Key::Right);
    Frames(120);
    EXPECT_FALSE(InStage());
    EXPECT_EQ(GameManager::GM()->State(), GameState::Start);
    HoldRightToPlay();
    EXPECT_EQ(GameManager::GM()->lastOpenedStage, 1);
}

TEST_F(KeysPlay, KeysAndTheStickWalkThePlayerAsTheTouchJoystickDoes) {
    HoldRightToPlay();
    PlayerController* pc = Player();
    ASSERT_NE(pc, nullptr);
    Frames(30);
    const float speed = pc->stats->speed;
    ASSERT_GT(speed, 0);
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
        engine::Vector3 way; // where the player walks, on the ground
        float speedShare;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"the right arrow",
         [&](bool on) { on ? keys_->KeyDown(engine::Key::Right) : keys_->KeyUp(engine::Key::Right); },
         {1, 0, 0},
         1},
        {"W and A together",
         [&](bool on) {
             on ? (keys_->KeyDown(engine::Key::W), keys_->KeyDown(engine::Key::A)) : keys_->ReleaseAll();
         },
         {-d, 0, d},
         1},
        {"the stick pushed 0.6 of the way down",
         [&](bool on) { keys_->PadStickY(1, on ? 19660 : 0); },
         {0, 0, -1},
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(InPlay());
        c.hold(true);
        // The frame after the event reads it: the player walks in that very frame.
        const engine::Vector3 before = pc->transform().position();
        Frames(1);
        EXPECT_NE(pc->walkingDirection(), engine::Vector3::zero()) << "no frame of delay";
        EXPECT_GT(engine::Vector3::Distance(before, pc->transform().position()), 0);
        Frames(29); // turned by now
        const engine::Vector3 from = pc->transform().position();
        Frames(30);
        engine::Vector3 walked = pc->transform().position() - from;
        walked.y = 0;
        c.hold(false);
        Frames(1);
        EXPECT_EQ(pc->walkingDirection(), engine::Vector3::zero()) << "let go, the player stands";
        if (pc->stats->isStuned) continue; // ran into someone: the walk says nothing
        EXPECT_NEAR(walked.magnitude(), speed * c.speedShare * 0.5f, speed * 0.5f * 0.1f);
        EXPECT_GT(engine::Vector3::Dot(walked.normalized(), c.way), 0.98f);
        Frames(10);
    }
}

} // namespace
