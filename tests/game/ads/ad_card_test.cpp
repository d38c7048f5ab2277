// The advertisement card in front of the game: countdown, close button, and the outcome it leads to.
#include "engine/ads/ad_card.h"
#include "engine/ads/simulated_ad_sdk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/ads/google_mobile_ad_test.h"
#include "game/register.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;

namespace {
const TypeRegistry& Types() {
    // Built on the first call and kept until the program ends, so it outlives the world of each
    // test.
    static const TypeRegistry r = [] {
        TypeRegistry reg;
        RegisterAllTypes(reg);
        return reg;
    }();
    return r;
}
} // namespace

// Puts a card in a world whose advertisements come from a simulated SDK, and steps that world by
// hand. Tests start an advertisement through GoogleMobileADTest, then read the outcome from the
// shared flags.
class AdCardTest : public ::testing::Test {
protected:
    AdCardTest() : world(Types()) {
        world.log().SetSink([](LogLevel, std::string_view) {});
        GoogleMobileADTest::Reset();
        flags = std::make_shared<AdFlags>();
        GoogleMobileADTest::SetFlags(flags);
        AdSettings s;
        s.viewer = AdViewer::User; // a person in front of the screen
        s.latency = 0.1f;
        s.interstitialSeconds = 5;
        s.rewardedSeconds = 5;
        sdk = std::make_unique<SimulatedAdSdk>(s);
        world.SetService<AdSdk>(sdk.get());
        world.SetService<SimulatedAdSdk>(sdk.get());
        // The SDK's clock moves only with the world's frames, so latency and viewing time can be
        // counted in frames: 60 to the second.
        world.AddSystem(Phase::FrameStart, [this] { sdk->AdvanceGameTime(world.unscaledDeltaTime()); });
        card = world.CreateGameObject("Card")->AddComponent<AdCard>();
        GoogleMobileADTest::Init(*sdk);
        // Half a second, five times the 0.1 s latency, so the first advertisements have time to
        // load before a test asks for one.
        Frames(30);
    }
    ~AdCardTest() override {
        // Reset comes first, while the SDK handed to Init still exists. The world must not be
        // stepped after this, since its frame-start system uses the SDK.
        GoogleMobileADTest::Reset();
        sdk.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(1.0f / 60);
    }
    // Paths are relative to the card's own object; the result is null when nothing lies at the
    // path.
    GameObject* Part(const char* path) {
        Transform* t = card->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    World world;
    std::unique_ptr<SimulatedAdSdk> sdk;
    std::shared_ptr<AdFlags> flags;
    AdCard* card = nullptr;
};

TEST_F(AdCardTest, AnInterstitialCanBeClosedOnlyAfterItsTime) {
    EXPECT_FALSE(Part("Card")->activeSelf());
    GoogleMobileADTest::OnClickInterstitial();
    Frames(2);
    ASSERT_TRUE(card->shown());
    EXPECT_TRUE(Part("Card")->activeSelf());
    EXPECT_EQ(Part("Card/Countdown")->GetComponent<Text>()->text, "5");
    EXPECT_FALSE(Part("Card/Close")->activeSelf());
    card->CloseAd(); // too early: nothing happens
    // With the 2 frames before, about 1 s of the 5 has passed, so a card still shown proves that
    // the early call was ignored.
    Frames(60);
    EXPECT_TRUE(card->shown());
    // Brings the total to 307 frames, about 5.1 s, just past the 5 s after which the close button
    // appears.
    Frames(4 * 60 + 5);
    ASSERT_TRUE(Part("Card/Close")->activeSelf());
    // Goes through the button instead of CloseAd, so the button's link to the card is tested too.
    Part("Card/Close")->GetComponent<Button>()->Click();
    Frames(2);
    EXPECT_FALSE(card->shown());
    EXPECT_TRUE(flags->isInterstitialAdEnd);
}

TEST_F(AdCardTest, ARewardedAdvertisementClosedEarlyEarnsNothing) {
    GoogleMobileADTest::OnClickReward();
    // One second of the five: the advertisement counts as ended once closed, but the reward flag
    // stays false.
    Frames(60);
    ASSERT_TRUE(Part("Card/Close")->activeSelf()); // a rewarded one may be closed at any time
    card->CloseAd();
    Frames(2);
    EXPECT_FALSE(card->shown());
    EXPECT_TRUE(flags->isRewardAdEnd);
    EXPECT_FALSE(flags->isRewardAdRewarded);
}

TEST_F(AdCardTest, ARewardedAdvertisementWatchedToTheEndEarnsTheReward) {
    GoogleMobileADTest::OnClickReward();
    // 305 frames are about 5.08 s, just over the full length. The reward is checked before the
    // card is closed, so it is earned by watching and not by closing.
    Frames(5 * 60 + 5);
    EXPECT_TRUE(flags->isRewardAdRewarded);
    EXPECT_EQ(Part("Card/Countdown")->GetComponent<Text>()->text, "Reward earned!");
    card->CloseAd();
    Frames(2);
    EXPECT_TRUE(flags->isRewardAdEnd);
    EXPECT_FALSE(card->shown());
}
