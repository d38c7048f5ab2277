// The result screens: the diamond count-up, the tripled reward after a rewarded advertisement, the
// retry after a defeat and the way back to the main screen, with and without advertisements.
#include "engine/ads/ad_card.h"
#include "engine/ads/simulated_ad_sdk.h"
#include "engine/ui/selectable.h"
#include "game/ui/pop_up_button.h"
#include "game/ui/result_windows.h"
#include "screens_fixture.h"

#include <climits>

namespace gametest {
namespace {

TEST(CountUpValue, InterpolatesInFloatsAndTruncatesTowardZero) {
    struct Case {
        int start, end;
        float t;
        int expected;
    };
    const Case cases[] = {
        {1000, 1120, 0.0f, 1000},
        {1000, 1120, 0.5f, 1060},
        {1000, 1120, 0.999f, 1119}, // never rounds up past what was reached
        {1000, 1120, 1.0f, 1120},
        {1000, 1120, 1.7f, 1120},  // t is clamped
        {1000, 1120, -0.5f, 1000}, // ...at both ends
        {-10, 0, 0.55f, -4},       // toward zero, not down
        {120, 360, 0.5f, 240},
        {(1 << 24) + 1, (1 << 24) + 3, 0.0f, 1 << 24}, // above 2^24 floats skip odd numbers
        {INT_MAX - 1, INT_MAX, 1.0f, INT_MAX},         // float(INT_MAX) is 2^31: kept in range
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountUpValue(c.start, c.end, c.t), c.expected)
            << c.start << " → " << c.end << " at " << c.t;
}

class ResultScreens : public Screens {
protected:
    // The stage just cleared is 1, the balance 1000; the manager opens the win window with reward 120.
    void Win(int reward = 120) {
        LoadMain(SaveData{.openStage = 1, .diamond = 1000});
        win = Get<Win1Window>("Canvas/Win");
        ASSERT_NE(win, nullptr);
        win->finalScore = reward;
        WindowManager::Instance()->Open(Windows::Win);
    }
    void Lose() {
        LoadMain(SaveData{.openStage = 1, .diamond = 1000});
        defeat = Get<DeafeatWindow>("Canvas/Defeated");
        ASSERT_NE(defeat, nullptr);
        WindowManager::Instance()->Open(Windows::Defeated);
    }
    // Runs frames while the counter is read after each; returns the values shown.
    std::vector<int> CounterFrames(int n) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            world.Step(kDt);
            shown.push_back(std::stoi(TextOf("Canvas/Win/Diamonds")));
        }
        return shown;
    }
    // A simulated advertising platform on the game clock, initialised and with both advertisements loaded.
    void UseAds(AdViewer viewer) {
        AdSettings s;
        s.viewer = viewer;
        s.latency = 0.1f;
        s.rewardedSeconds = 0.5f;
        s.closeEarlySeconds = 0.2f;
        s.interstitialSeconds = 0.3f;
        sdk = std::make_unique<SimulatedAdSdk>(s);
        world.SetService<AdSdk>(sdk.get());
        world.SetService<SimulatedAdSdk>(sdk.get());
        adSystem =
            world.AddSystem(Phase::FrameStart, [this] { sdk->AdvanceGameTime(world.unscaledDeltaTime()); });
        GoogleMobileADTest::Init(*sdk);
        Frames(30);
        ASSERT_TRUE(GoogleMobileADTest::RewardedAd() && GoogleMobileADTest::RewardedAd()->IsLoaded());
    }
    static void ExpectMonotonicUpTo(const std::vector<int>& shown, int start, int end) {
        ASSERT_FALSE(shown.empty());
        int last = start;
        for (int v : shown) {
            EXPECT_GE(v, last);
            EXPECT_LE(v, end);
            last = v;
        }
        EXPECT_EQ(shown.back(), end);
    }

    // The card that shows the advertisement full screen, as the game has it.
    AdCard* ShowCards() {
        GameObject* o = world.CreateGameObject("(ads) Card");
        world.DontDestroyOnLoad(o);
        return o->AddComponent<AdCard>();
    }

    void DropAds() {
        GoogleMobileADTest::Reset();
        world.SetService<AdSdk>(nullptr);
        world.SetService<SimulatedAdSdk>(nullptr);
        if (adSystem >= 0) world.RemoveSystem(adSystem);
        adSystem = -1;
        sdk.reset();
    }
    ~ResultScreens() override { DropAds(); }

    Win1Window* win = nullptr;
    DeafeatWindow* defeat = nullptr;
    std::unique_ptr<SimulatedAdSdk> sdk;
    int adSystem = -1;
};

TEST_F(ResultScreens, TheBaseRewardIsCreditedAtOnceAndCountedUpWithinASecond) {
    Win();
    EXPECT_EQ(gm()->Diamond(), 1120);
    EXPECT_EQ(TextOf("Canvas/Win/Reward"), "+120");
    EXPECT_TRUE(Get<Button>("Canvas/Win/X3")->interactable);
    EXPECT_TRUE(Get<PopUpButton>("Canvas/Win/X3")->IsActivatePopup());
    // The advance to the next stage is saved with the credited balance.
    EXPECT_EQ(gm()->lastOpenedStage, 2);
    auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->openStage, 2);
    EXPECT_EQ(saved->diamond, 1120);

    std::vector<int> shown = CounterFrames(60);
    ExpectMonotonicUpTo(shown, 1000, 1120);
    EXPECT_LT(shown.front(), 1010);
    // One second of frames ends on the full balance, and it stays there.
    EXPECT_EQ(CounterFrames(5).back(), 1120);
}

TEST_F(ResultScreens, BothFlagsSetWhenTheWaitResumesGrantTheTripledReward) {
    Win();
    CounterFrames(61);
    win->GetX3();
    // No advertisement is loaded, so the end flag is already set; the reward arrives in the same frame.
    EXPECT_TRUE(gm()->isRewardAdEnd);
    gm()->isRewardAdRewarded = true;
    EXPECT_FALSE(Get<Button>("Canvas/Win/X3")->interactable);
    EXPECT_FALSE(Get<PopUpButton>("Canvas/Win/X3")->IsActivatePopup());

    std::vector<int> shown;
    std::vector<std::string> rewardTexts;
    for (int i = 0; i < 62; ++i) {
        world.Step(kDt);
        shown.push_back(std::stoi(TextOf("Canvas/Win/Diamonds")));
        rewardTexts.push_back(TextOf("Canvas/Win/Reward"));
    }
    EXPECT_EQ(Scenes(), kMainScreen); // the window stays
    EXPECT_FALSE(gm()->isRewardAdEnd);
    EXPECT_FALSE(gm()->isRewardAdRewarded);
    ExpectMonotonicUpTo(shown, 1120, 1360);
    EXPECT_EQ(rewardTexts.back(), "+360");
    EXPECT_NE(rewardTexts[rewardTexts.size() / 2], "+360"); // counted, not jumped
    EXPECT_EQ(win->finalScore, 360);
    EXPECT_EQ(gm()->Diamond(), 1360);
    // Saved at once, so leaving for the main screen keeps the diamonds.
    EXPECT_EQ(Saved()->diamond, 1360);

    win->GoMain();
    world.Step(kDt); // no interstitial loaded: the main screen loads in the next frame
    EXPECT_EQ(Scenes(), kMainScreen);
    world.Step(kDt);
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(gm()->Diamond(), 1360);
    EXPECT_EQ(gm()->lastOpenedStage, 2);
    EXPECT_EQ(TextOf("Canvas/Main/Stage"), "Stage 2"); // the main screen names the next stage
}

TEST_F(ResultScreens, SkipDuringTheTriplingCountUpKeepsTheEarnedReward) {
    Win();
    CounterFrames(61);
    win->GetX3();
    gm()->isRewardAdRewarded = true;
    Frames(10); // a sixth of the way through the count-up
    EXPECT_NE(TextOf("Canvas/Win/Reward"), "+360");
    win->Skip();
    int frames = 0;
    while (Scenes() != kNextStage2 && frames < 300) {
        world.Step(kDt);
        ++frames;
    }
    ASSERT_EQ(Scenes(), kNextStage2) << Errors();
    Frames(2);
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(gm()->Diamond(), 1360);
    EXPECT_EQ(Saved()->diamond, 1360);
}

TEST_F(ResultScreens, ARewardWatchedToTheEndTriplesOnceAndALateCloseChangesNothing) {
    Win();
    UseAds(AdViewer::WatchToEnd);
    win->GetX3();
    EXPECT_FALSE(gm()->isRewardAdEnd); // the advertisement shows
    int frames = 0;
    while (gm()->Diamond() != 1360 && frames < 300) {
        world.Step(kDt);
        ++frames;
    }
    EXPECT_EQ(gm()->Diamond(), 1360) << Errors();
    EXPECT_EQ(Scenes(), kMainScreen);
    Frames(120);
    EXPECT_EQ(gm()->Diamond(), 1360);
    EXPECT_EQ(Scenes(), kMainScreen);
    EXPECT_EQ(Saved()->diamond, 1360);
    // Pressing again is impossible until the window opens anew.
    EXPECT_FALSE(Get<Button>("Canvas/Win/X3")->IsInteractable());
}

TEST_F(ResultScreens, TheTripledRewardCountsUpOnlyOnceThePersonClosesTheCard) {
    Win();
    UseAds(AdViewer::User);
    AdCard* card = ShowCards();
    CounterFrames(61);
    win->GetX3();
    // The reward is earned after half a second; the person keeps the card up for two.
    Frames(2 * 60);
    ASSERT_TRUE(card->shown());
    EXPECT_EQ(gm()->Diamond(), 1360); // credited and saved at once...
    EXPECT_EQ(Saved()->diamond, 1360);
    EXPECT_EQ(TextOf("Canvas/Win/Diamonds"), "1120"); // ...but not counted under the card
    EXPECT_EQ(TextOf("Canvas/Win/Reward"), "+120");

    card->CloseAd();
    for (int i = 0; i < 5 && card->shown(); ++i)
        world.Step(kDt);
    ASSERT_FALSE(card->shown());
    std::vector<int> shown;
    std::vector<std::string> rewardTexts;
    for (int i = 0; i < 62; ++i) {
        shown.push_back(std::stoi(TextOf("Canvas/Win/Diamonds")));
        rewardTexts.push_back(TextOf("Canvas/Win/Reward"));
        world.Step(kDt);
    }
    EXPECT_LT(shown.front(), 1140);         // it starts from the balance before the reward...
    ExpectMonotonicUpTo(shown, 1120, 1360); // ...and counts up to the tripled one within a second
    EXPECT_NE(rewardTexts[rewardTexts.size() / 2], "+360");
    EXPECT_EQ(rewardTexts.back(), "+360");
    EXPECT_EQ(Scenes(), kMainScreen);
}

TEST_F(ResultScreens, X3WithNoAdvertisementLoadedGoesToTheNextStageInTheNextFrame) {
    Win();
    CounterFrames(61);
    win->GetX3();
    EXPECT_EQ(Scenes(), kMainScreen);
    world.Step(kDt);
    EXPECT_TRUE(GameManager::isStage);
    EXPECT_EQ(Scenes(), kNextStage2) << Errors();
    EXPECT_EQ(Saved()->diamond, 1120); // the base reward only
}

TEST_F(ResultScreens, X3ClosedEarlyGoesToTheNextStageWithTheBaseReward) {
    Win();
    UseAds(AdViewer::CloseEarly);
    win->GetX3();
    int frames = 0;
    while (Scenes() == kMainScreen && frames < 300) {
        world.Step(kDt);
        ++frames;
    }
    EXPECT_EQ(Scenes(), kNextStage2);
    EXPECT_GT(frames, 1); // it waited for the advertisement
    world.Step(kDt);
    EXPECT_EQ(gm()->Diamond(), 1120);
}

TEST_F(ResultScreens, SkipGoesToTheNextStage) {
    Win();
    win->Skip();
    world.Step(kDt);
    EXPECT_EQ(Scenes(), kNextStage2);
    world.Step(kDt);
    EXPECT_EQ(gm()->Diamond(), 1120);
}

TEST_F(ResultScreens, DefeatShowsTheBalanceAndContinueRetriesWhateverTheAdvertisementDid) {
    struct Case {
        const char* name;
        std::optional<AdViewer> viewer; // none: no advertisement loaded
    };
    for (const Case& c : {Case{"none loaded", std::nullopt}, Case{"closed early", AdViewer::CloseEarly},
                          Case{"watched", AdViewer::WatchToEnd}}) {
        SCOPED_TRACE(c.name);
        DropAds();
        Lose();
        if (c.viewer) UseAds(*c.viewer);
        EXPECT_EQ(TextOf("Canvas/Defeated/Diamonds"), "1000");
        defeat->Continue();
        int frames = 0;
        while (Scenes() == kMainScreen && frames < 300) {
            world.Step(kDt);
            ++frames;
        }
        // A defeat does not advance the stage: the same one loads again.
        EXPECT_EQ(Scenes(), (std::vector<std::string>{"Game", "Stage1"}));
        if (!c.viewer) {
            EXPECT_EQ(frames, 1);
        }
        world.Step(kDt);
        EXPECT_EQ(gm()->Diamond(), 1000);
    }
}

TEST_F(ResultScreens, NoThanksShowsTheInterstitialThenTheMainScreen) {
    Lose();
    UseAds(AdViewer::WatchToEnd);
    ASSERT_TRUE(GoogleMobileADTest::Interstitial()->IsLoaded());
    GameManager::isStage = true;
    defeat->NoThanks();
    Frames(3);
    EXPECT_TRUE(GameManager::isStage); // the interstitial is still on screen
    int frames = 0;
    while (GameManager::isStage && frames < 300) {
        world.Step(kDt);
        ++frames;
    }
    EXPECT_FALSE(GameManager::isStage);
    EXPECT_EQ(Scenes(), kMainScreen);
}

} // namespace
} // namespace gametest
