// Advertisements that fail to load are asked for again, in the game's own run (the boot scene starts the
// ad service, the frame loop counts the waits): after a few seconds, then twice as long each time, up to
// a cap, so an outage of the platform costs rewards only for about as long as it lasts.
#include "game/ads/google_mobile_ad_test.h"
#include "game/flow/session_fixture.h"

namespace {

// A coarse frame time keeps three minutes of the main screen quick; the waits are whole tenths.
constexpr float kFrame = 0.1f; // seconds
constexpr float kLatency = 0.2f;

class AdRetry : public gametest::SessionTest {
protected:
    void SetUp() override {
        engine::RunOptions opts = Headless();
        opts.dt = kFrame;
        opts.ads = "fill=fail-to-load,latency=0.2";
        ASSERT_NO_FATAL_FAILURE(StartSession(opts));
    }
    // Steps frames for seconds of game time; returns the times (from the first frame) at which loads
    // of advertisements started, one entry per load.
    std::vector<double> Play(double seconds) {
        std::vector<double> starts;
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int f = 0; f < frames; ++f) {
            const int before = session().ads().loadsStarted();
            session().world().Step(kFrame);
            clock_ += kFrame;
            for (int n = session().ads().loadsStarted() - before; n > 0; --n)
                starts.push_back(clock_);
        }
        return starts;
    }

    double clock_ = 0;
};

TEST_F(AdRetry, AFailedLoadIsAskedAgainAfterGrowingWaitsUpToACap) {
    const std::vector<double> starts = Play(200);
    // Both kinds load together: the first pair when the platform is ready, then a pair after each wait
    // (4, 8, 16, 32 s, then 64 s twice: the cap), each wait counted from the failure a latency later.
    const std::vector<double> waits = {4, 8, 16, 32, 64, 64};
    ASSERT_EQ(starts.size(), 2 * (waits.size() + 1)) << "loads started: " << starts.size();
    for (size_t i = 0; i + 1 < starts.size(); i += 2)
        EXPECT_NEAR(starts[i], starts[i + 1], 1e-6) << "load " << i;
    for (size_t k = 0; k < waits.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "retry " << k + 1);
        EXPECT_NEAR(starts[2 * (k + 1)] - starts[2 * k], kLatency + waits[k], kFrame + 1e-6);
    }
}

TEST_F(AdRetry, AnOutageCostsRewardsOnlyUntilTheNextTryAfterItEnds) {
    Play(10); // two failures in a row: the next try is at about 12.6 s
    auto* gm = game::GameManager::GM();
    ASSERT_NE(gm, nullptr) << "the main screen is up";
    session().ads().SetFill(engine::AdFill::Always);
    Play(2);
    auto ad = game::GoogleMobileADTest::RewardedAd();
    EXPECT_FALSE(ad && ad->IsLoaded()) << "loaded before its retry was due";
    Play(1.5);
    ad = game::GoogleMobileADTest::RewardedAd();
    ASSERT_TRUE(ad && ad->IsLoaded()) << "the outage ended, yet the rewarded advertisement did not load";
    ASSERT_TRUE(game::GoogleMobileADTest::Interstitial()->IsLoaded());

    // A loaded advertisement starts the count again: a later outage waits the first few seconds again.
    const int before = session().ads().loadsStarted();
    session().ads().SetFill(engine::AdFill::FailToLoad);
    game::GoogleMobileADTest::OnClickInterstitial(); // shown, closed, and the next one fails to load
    Play(game::GoogleMobileADTest::kFirstRetrySeconds + 8);
    EXPECT_GE(session().ads().loadsStarted() - before, 2)
        << "the fresh request after the close, then a retry";
}

} // namespace
