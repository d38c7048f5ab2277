// The game under an advertisement card, played by the game's own session on the simulated platform with
// a person in front of the screen: while the card shows nothing in the game moves on (rivals,
// pedestrians, the clock, the fade to the next scene), whoever asked for the advertisement, and
// everything goes on once the person closes the card.
#include "engine/ads/ad_card.h"
#include "engine/input/touch_input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/characters/character_stats.h"
#include "game/characters/roaming_ai_behaviour.h"
#include "game/flow/game_fixture.h"
#include "game/flow/save_system.h"
#include "game/session.h"

#include <filesystem>

using namespace gametest;

namespace {

constexpr float kDt = 1.0f / 60;

class UnderTheCard : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameStatics();
        dir_ = std::filesystem::temp_directory_path() /
               ("haultown-ad-time-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::RunOptions opts;
        opts.headless = true;
        opts.quiet = true;
        opts.dataDir = dir_.string();
        // A person watches: the card stays until they close it; the reward is earned after 2 s.
        opts.ads = "viewer=user,latency=0.1,rewarded=2,interstitial=2";
        std::string err;
        ASSERT_TRUE(session_.Configure(opts, nullptr, err)) << err;
        // Stage 1 with the tutorial already seen, so play starts after the intro.
        ASSERT_TRUE(SaveSystem::Save(world(), SaveData{.openStage = 1, .diamond = 50, .tutorialDone = true}));
        ASSERT_TRUE(session_.LoadFirstScene());
        // The main screen, after its manager's first frame.
        ASSERT_TRUE(
            RunUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Start; }, 10));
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
    // From the main screen into stage 1, until the rivals have played a second.
    void PlayStage() {
        GameManager::GM()->StartScene();
        ASSERT_TRUE(
            RunUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Play; }, 20));
        Frames(60);
    }
    // A finger taps the middle of a button: down in one frame, up in the next.
    void Tap(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        engine::Vector3 c[4];
        b->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        const engine::Vector2 at{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
        auto* touch = world().service<engine::TouchInput>();
        ASSERT_NE(touch, nullptr);
        touch->FingerDown(1, ++finger_, at, world().unscaledTime());
        world().Step(kDt);
        touch->FingerUp(1, finger_, at, world().unscaledTime());
        world().Step(kDt);
    }
    engine::Button* ButtonCalling(const std::string& method) {
        for (engine::Button* b : world().FindObjectsOfType<engine::Button>())
            for (auto& call : b->onClick)
                if (call.method == method) return b;
        return nullptr;
    }
    engine::AdCard* Card() { return world().FindObjectOfType<engine::AdCard>(); }
    // Where everything that walks stands now.
    std::vector<engine::Vector3> Walkers() {
        std::vector<engine::Vector3> at;
        for (auto* c : world().FindObjectsOfType<CharacterStats>())
            at.push_back(c->transform().position());
        for (auto* p : world().FindObjectsOfType<RoamingAiBehaviour>())
            at.push_back(p->transform().position());
        return at;
    }
    static float Moved(const std::vector<engine::Vector3>& a, const std::vector<engine::Vector3>& b) {
        float most = a.size() == b.size() ? 0.0f : 1e9f;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            most = std::max(most, engine::Vector3::Distance(a[i], b[i]));
        return most;
    }

    GameSession session_;
    std::filesystem::path dir_;
    int64_t finger_ = 0;
};

TEST_F(UnderTheCard, RetryWaitsForTheCardAndTheStageStandsStillUnderIt) {
    PlayStage();
    // The stage is lost (the defeat window over a stage that still plays, as at its very end).
    WindowManager::Instance()->Open(Windows::Defeated);
    world().Step(kDt);
    GameManager* lost = GameManager::GM();
    Tap(ButtonCalling("Continue"));
    world().Step(kDt);
    ASSERT_TRUE(Card()->shown());
    const std::vector<engine::Vector3> before = Walkers();
    ASSERT_GE(before.size(), 4u); // the player and three rivals at least
    const double gameTime = world().time();

    // The reward is earned after 2 s, but the person has not closed the card: nothing moves on.
    Frames(4 * 60);
    EXPECT_TRUE(Card()->shown());
    EXPECT_TRUE(GameManager::isStage);  // the retry is on its way...
    EXPECT_EQ(GameManager::GM(), lost); // ...but the stage has not been loaded again
    EXPECT_EQ(world().time(), gameTime);
    EXPECT_EQ(Moved(before, Walkers()), 0.0f);

    Card()->CloseAd();
    ASSERT_TRUE(RunUntil([&] { return GameManager::GM() && GameManager::GM() != lost; }, 3));
    EXPECT_FALSE(Card()->shown());
    EXPECT_EQ(world().loadedSceneNames(), (std::vector<std::string>{"Game", "Stage1"}));
    EXPECT_GT(world().time(), gameTime + 0.4); // after the half-second fade, counted from the close
    // The same stage again, and it plays.
    ASSERT_TRUE(RunUntil([] { return GameManager::GM()->State() == GameState::Play; }, 20));
    const std::vector<engine::Vector3> replay = Walkers();
    Frames(60);
    EXPECT_GT(Moved(replay, Walkers()), 0.5f);
}

TEST_F(UnderTheCard, TheInterstitialBeforeTheMainScreenHoldsTheGameToo) {
    PlayStage();
    WindowManager::Instance()->Open(Windows::Defeated);
    world().Step(kDt);
    Tap(ButtonCalling("NoThanks"));
    world().Step(kDt);
    ASSERT_TRUE(Card()->shown());
    const std::vector<engine::Vector3> before = Walkers();
    const double gameTime = world().time();
    Frames(3 * 60); // closable after 2 s; the person waits longer
    EXPECT_EQ(world().time(), gameTime);
    EXPECT_EQ(Moved(before, Walkers()), 0.0f);
    EXPECT_TRUE(GameManager::isStage);

    // The person closes it with the card's own button, which works while the game stands still.
    engine::Button* close = nullptr;
    for (engine::Button* b : world().FindObjectsOfType<engine::Button>())
        if (b->gameObject().name == "Close") close = b;
    Tap(close);
    ASSERT_TRUE(RunUntil([] { return !GameManager::isStage && GameManager::GM(); }, 2));
    EXPECT_FALSE(Card()->shown());
    EXPECT_EQ(world().loadedSceneNames(), (std::vector<std::string>{"Game", "Stage0"}));
}

} // namespace
