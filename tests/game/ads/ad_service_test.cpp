// The advertisement flag protocol against the simulated platform, whose events come from its own thread.
#include "engine/ads/simulated_ad_sdk.h"
#include "engine/core/log.h"
#include "game/ads/google_mobile_ad_test.h"

#include <gtest/gtest.h>
#include <thread>

using namespace engine;
using namespace game;

namespace {

enum class Outcome { Rewarded, NoReward, Ended };

// One consumer step of the protocol, as the screens run it frame by frame.
class Consumer {
public:
    // The flags are cleared before the click, because the click itself may already set the end
    // flag, as it does when nothing is initialised yet. Clearing them afterwards would wipe that
    // answer and leave the step waiting until the frame limit.
    explicit Consumer(AdFlags& f, bool rewarded) : flags(f), rewarded(rewarded) {
        if (rewarded) {
            flags.isRewardAdEnd = false;
            flags.isRewardAdRewarded = false;
            GoogleMobileADTest::OnClickReward();
        } else {
            flags.isInterstitialAdEnd = false;
            GoogleMobileADTest::OnClickInterstitial();
        }
    }
    // Called once per frame (first in the frame after the click); true once the step is over.
    bool Frame() {
        // Counted before the early returns, so a step that is over at its first look reports 1 and
        // not 0.
        frames++;
        if (rewarded) {
            if (!flags.isRewardAdEnd && !flags.isRewardAdRewarded) return false;
            // Either flag ends the step, but the reward decides the outcome: with both flags set
            // the result is Rewarded, and the end flag alone means the viewer got nothing.
            outcome = flags.isRewardAdRewarded ? Outcome::Rewarded : Outcome::NoReward;
            flags.isRewardAdEnd = false;
            flags.isRewardAdRewarded = false;
        } else {
            if (!flags.isInterstitialAdEnd) return false;
            outcome = Outcome::Ended;
            flags.isInterstitialAdEnd = false;
        }
        return true;
    }
    // Only a reference is kept, so a consumer must not outlive the fixture's flags, which SetUp
    // replaces with a new object.
    AdFlags& flags;
    bool rewarded;
    int frames = 0;
    Outcome outcome = Outcome::Ended;
};

constexpr double kDt = 1.0 / 60;

class AdService : public ::testing::Test {
protected:
    // Some tests call this again by hand to get a fresh service and fresh flags in the middle of a
    // test, so it has to work when run twice in a row. The collected log lines are kept across
    // such calls.
    void SetUp() override {
        GoogleMobileADTest::Reset();
        flags = std::make_shared<AdFlags>();
        flags->log = &log;
        log.SetSink([this](LogLevel, std::string_view t) {
            // The sink can be called from the platform's thread while the test reads the lines, so
            // both sides take the same lock.
            std::lock_guard<std::mutex> hold(mu);
            lines.emplace_back(t);
        });
        GoogleMobileADTest::SetFlags(flags);
    }
    void TearDown() override {
        // The service goes first: Init gave it a reference to the platform object, which therefore
        // has to exist until the service has been reset.
        GoogleMobileADTest::Reset();
        sdk.reset();
    }
    // Kept apart from SetUp because each test picks its own settings. No game time passes here, so
    // a test on the game clock has to advance frames before it can expect a loaded advertisement.
    void Start(AdSettings s) {
        sdk = std::make_unique<SimulatedAdSdk>(s);
        GoogleMobileADTest::Init(*sdk);
    }
    // Runs frames (the platform on the game clock) until the consumer is done; returns its frames.
    int Run(Consumer& c, int limit = 2000) {
        // The platform moves before the consumer looks, so an event that falls in this frame is
        // seen in this frame. Running out of frames (2000 are about 33 s) gives -1, which fails
        // both the exact and the greater-than-zero checks of the callers.
        for (int i = 0; i < limit; ++i) {
            sdk->AdvanceGameTime(kDt);
            if (c.Frame()) return c.frames;
        }
        return -1;
    }
    void Advance(double seconds) {
        // Time passes in whole frames, so the last one may run slightly past the requested
        // seconds. No consumer looks at the flags meanwhile.
        for (double t = 0; t < seconds; t += kDt)
            sdk->AdvanceGameTime(kDt);
    }
    bool Logged(const std::string& s) {
        std::lock_guard<std::mutex> hold(mu);
        return std::find(lines.begin(), lines.end(), s) != lines.end();
    }

    // Members are destroyed from the last to the first, so the platform goes before the flags, the
    // lines, the mutex and the log that its events can still reach.
    Log log;
    std::mutex mu;
    std::vector<std::string> lines;
    std::shared_ptr<AdFlags> flags;
    std::unique_ptr<SimulatedAdSdk> sdk;
};

} // namespace

TEST_F(AdService, AskingBeforeInitialisationEndsAtOnceWithoutReward) {
    AdSettings s;
    s.latency = 1.0f;
    Start(s);
    Consumer c(*flags, true);
    EXPECT_TRUE(flags->isRewardAdEnd); // set in the same call
    EXPECT_EQ(Run(c), 1);              // seen in the next frame
    EXPECT_EQ(c.outcome, Outcome::NoReward);
    EXPECT_EQ(sdk->shown(), 0);
}

TEST_F(AdService, OutcomesTable) {
    struct Case {
        const char* what;
        AdFill fill;
        AdViewer viewer;
        bool rewarded;
        Outcome want;
        bool shown;
    };
    const Case cases[] = {
        {"rewarded watched to the end", AdFill::Always, AdViewer::WatchToEnd, true, Outcome::Rewarded, true},
        {"rewarded closed early", AdFill::Always, AdViewer::CloseEarly, true, Outcome::NoReward, true},
        {"interstitial watched", AdFill::Always, AdViewer::WatchToEnd, false, Outcome::Ended, true},
        {"no fill", AdFill::Never, AdViewer::WatchToEnd, true, Outcome::NoReward, false},
        {"load fails", AdFill::FailToLoad, AdViewer::WatchToEnd, false, Outcome::Ended, false},
        {"show fails", AdFill::FailToShow, AdViewer::WatchToEnd, true, Outcome::NoReward, false},
        {"interstitial show fails", AdFill::FailToShow, AdViewer::WatchToEnd, false, Outcome::Ended, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once for this test. Repeating it, with TearDown at
        // the end of the loop, gives each row its own service, platform and shown count, so no row
        // depends on the one before.
        SetUp();
        AdSettings s;
        s.fill = c.fill;
        s.viewer = c.viewer;
        s.latency = 0.2f;
        Start(s);
        Advance(0.5); // initialised and loaded (or failed)
        Consumer step(*flags, c.rewarded);
        EXPECT_GT(Run(step), 0) << "the waiting step never ended";
        EXPECT_EQ(step.outcome, c.want);
        EXPECT_EQ(sdk->shown() > 0, c.shown);
        // All three flags are checked whichever kind was asked for, so a stray signal for the
        // other kind fails the row too.
        EXPECT_FALSE(flags->isRewardAdEnd || flags->isRewardAdRewarded || flags->isInterstitialAdEnd);
        TearDown();
    }
}

TEST_F(AdService, AClosedAdvertisementIsReplacedByAFreshOneAndTheCloseIsLogged) {
    AdSettings s;
    s.latency = 0.2f;
    Start(s);
    Advance(0.5);
    auto first = GoogleMobileADTest::Interstitial();
    // Without a loaded advertisement the step below could end without showing anything, and the
    // comparison of first and second would prove nothing.
    ASSERT_TRUE(first && first->IsLoaded());
    Consumer a(*flags, false);
    ASSERT_GT(Run(a), 0);
    EXPECT_TRUE(Logged("전면광고닫힘"));
    auto second = GoogleMobileADTest::Interstitial();
    EXPECT_NE(first, second); // already loading when the flag is seen
    Advance(0.5);
    Consumer b(*flags, false);
    ASSERT_GT(Run(b), 0);
    EXPECT_EQ(sdk->shown(), 2);
}

TEST_F(AdService, AfterALoadFailureEveryLaterStepEndsAtOnce) {
    AdSettings s;
    s.fill = AdFill::FailToLoad;
    Start(s);
    Advance(1.0);
    for (int i = 0; i < 3; ++i) {
        // Alternates the kinds: rewarded, interstitial, rewarded.
        Consumer c(*flags, i % 2 == 0);
        EXPECT_EQ(Run(c), 1);
    }
    // One load for each kind. The second before the loop and the three single-frame steps stay
    // within the retry wait, so this also shows that asking after a failure starts no load of its
    // own.
    EXPECT_EQ(sdk->loadsStarted(), 2); // the first retry waits a few seconds
}

TEST_F(AdService, TheGameClockReplaysTheSameFrames) {
    // Plays one complete run, from a new service to its teardown, and returns the frames the step
    // took. Nothing may carry over between calls, or the counts below would differ.
    auto frames = [this]() {
        SetUp();
        AdSettings s;
        s.latency = 0.25f;
        s.rewardedSeconds = 1.5f;
        Start(s);
        Advance(0.5);
        Consumer c(*flags, true);
        int n = Run(c);
        TearDown();
        return n;
    };
    int first = frames();
    // The countdown alone is 1.5 * 60 = 90 frames; 80 leaves some slack and also catches the -1 of
    // a step that never ended.
    EXPECT_GT(first, 80); // 1.5 s of countdown at 60 frames a second
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frames(), first);
}

TEST_F(AdService, OnTheWallClockEventsArriveWhileFramesRun) {
    AdSettings s;
    // Real time drives the platform here, so the test does not use Run, which advances the game
    // clock. It sleeps between looks instead, and its loop limits only stop a hang.
    s.clock = AdClock::Wall;
    s.latency = 0.01f;
    s.rewardedSeconds = 0.05f;
    Start(s);
    // Wait (in frames of 1 ms) until the platform has loaded the rewarded advertisement.
    for (int i = 0; i < 2000; ++i) {
        auto ad = GoogleMobileADTest::RewardedAd();
        if (ad && ad->IsLoaded()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int round = 0; round < 3; ++round) {
        Consumer c(*flags, true);
        bool done = false;
        for (int i = 0; i < 5000 && !done; ++i) {
            done = c.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(c.outcome, Outcome::Rewarded);
        // The next advertisement loads in the background.
        for (int i = 0; i < 2000; ++i) {
            // The next round needs a loaded advertisement, since a click without one ends with no
            // reward and would fail the outcome check.
            auto ad = GoogleMobileADTest::RewardedAd();
            if (ad && ad->IsLoaded()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

TEST(AdSettings, ParsesTheSettingsLine) {
    AdSettings s;
    std::string err;
    ASSERT_TRUE(
        s.Parse("fill=never,latency=0.5,viewer=close-early,clock=wall,interstitial=6,rewarded=8", err))
        << err;
    EXPECT_EQ(s.fill, AdFill::Never);
    EXPECT_FLOAT_EQ(s.latency, 0.5f);
    EXPECT_EQ(s.viewer, AdViewer::CloseEarly);
    EXPECT_EQ(s.clock, AdClock::Wall);
    EXPECT_FLOAT_EQ(s.interstitialSeconds, 6);
    EXPECT_FLOAT_EQ(s.rewardedSeconds, 8);
    // One line for each way to be wrong: an unknown value, a negative number, text in place of a
    // number, an unknown key and a key without a value.
    for (const char* bad : {"fill=sometimes", "latency=-1", "latency=soon", "volume=3", "fill"}) {
        AdSettings t;
        EXPECT_FALSE(t.Parse(bad, err)) << bad;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(t.fill, AdFill::Always); // unchanged
    }
}
