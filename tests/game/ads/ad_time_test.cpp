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
#include "game/flow/session_fixture.h"

using namespace gametest;

namespace {

class UnderTheCard : public SessionTest {
protected:
    void SetUp() override {
        RunOptions opts = Headless();
        // A person watches: the card stays until they close it; the reward is earned after 2 s.
        opts.ads = "viewer=user,latency=0.1,rewarded=2,interstitial=2";
        // Stage 1 with the tutorial already seen, so play starts after the intro.
        ASSERT_NO_FATAL_FAILURE(
            StartSession(opts, SaveData{.openStage = 1, .diamond = 50, .tutorialDone = true}));
        // The main screen, after its manager's first frame.
        ASSERT_TRUE(StepUntil([] { return gm() && gm()->State() == GameState::Start; }, 10));
    }
    // From the main screen into stage 1, until the rivals have played a second.
    void PlayStage() {
        GameManager::GM()->StartScene();
        ASSERT_TRUE(
            StepUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Play; }, 20));
        Frames(60);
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
    ASSERT_TRUE(StepUntil([&] { return GameManager::GM() && GameManager::GM() != lost; }, 3));
    EXPECT_FALSE(Card()->shown());
    EXPECT_EQ(world().loadedSceneNames(), (std::vector<std::string>{"Game", "Stage1"}));
    EXPECT_GT(world().time(), gameTime + 0.4); // after the half-second fade, counted from the close
    // The same stage again, and it plays.
    ASSERT_TRUE(StepUntil([] { return GameManager::GM()->State() == GameState::Play; }, 20));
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
    ASSERT_TRUE(StepUntil([] { return !GameManager::isStage && GameManager::GM(); }, 2));
    EXPECT_FALSE(Card()->shown());
    EXPECT_EQ(world().loadedSceneNames(), (std::vector<std::string>{"Game", "Stage0"}));
}

} // namespace
