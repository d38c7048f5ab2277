#pragma once
// The game's only contact with the advertising platform: one interstitial and one rewarded
// advertisement kept loaded, shown on request, their outcome reported through three flags of the game
// manager (isInterstitialAdEnd, isRewardAdEnd, isRewardAdRewarded).
//
// Screens follow one protocol: clear the flags of the kind they show, call OnClickInterstitial or
// OnClickReward, wait until an end flag (or the rewarded flag) is true, test isRewardAdRewarded first,
// clear the flags again and act.
#include "engine/ads/ad_sdk.h"
#include "engine/core/shared_slot.h"
#include "game/ads/ad_flags.h"

#include <atomic>
#include <memory>
#include <string>

namespace game {

class GoogleMobileADTest {
public:
    GoogleMobileADTest() = delete;

    // Ad unit and test device identifiers are build settings (see game/CMakeLists.txt).
    static const std::string interstitial1Id;
    static const std::string reward1Id;
    static const std::string testDeviceId;

    // Configures and initialises the platform; when that completes, both advertisements are requested.
    static void Init(engine::AdSdk& sdk);
    // A load that fails is asked again after a wait that doubles with each failure in a row, from
    // kFirstRetrySeconds up to kMaxRetrySeconds, so an outage costs only a gap about as long as itself;
    // a load that succeeds starts the count again. The waits count the run's clock, fed by Update.
    static constexpr double kFirstRetrySeconds = 4;
    static constexpr double kMaxRetrySeconds = 64;
    static double RetryDelay(int failuresInARow);
    // Called by the frame loop every frame with the frame's time (the run's clock, which goes on while
    // an advertisement shows): starts the retries that are due.
    static void Update(double seconds);
    static void RequestInterstitial(engine::AdSdk& sdk);
    static void RequestReward(engine::AdSdk& sdk);
    static void OnClickInterstitial();
    static void OnClickReward();

    // Platform event handlers (sender, event data).
    static void HandleOnAdLoaded(engine::AdObject& sender);
    static void HandleOnAdOpened(engine::AdObject& sender);
    static void HandleOnAdClosed(engine::AdObject& sender);
    static void OnAdFailedToLoad(engine::AdObject& sender, const std::string& error);
    static void HandleRewardedAdLoaded(engine::AdObject& sender);
    static void HandleRewardedAdOpening(engine::AdObject& sender);
    static void HandleRewardedOnAdClosed(engine::AdObject& sender);
    static void HandleUserEarnedReward(engine::AdObject& sender, const engine::AdReward& reward);
    // A shown advertisement that fails ends the waiting step as if it had been closed.
    static void HandleOnAdFailedToShow(engine::AdObject& sender, const std::string& error);

    // The flags of the live game manager (published by it on creation).
    static void SetFlags(std::shared_ptr<AdFlags> f) { flags.store(std::move(f)); }
    static std::shared_ptr<AdFlags> Flags() { return flags.load(); }

    // The current advertisements; replaced whole, so a reader always sees one complete object.
    static std::shared_ptr<engine::AdObject> Interstitial() { return interstitial.load(); }
    static std::shared_ptr<engine::AdObject> RewardedAd() { return rewardedAd.load(); }
    // Forgets both advertisements (a new run of the game, or a test).
    static void Reset();

private:
    // The retries of one kind: the platform's thread counts the failures and asks; the frame loop waits.
    struct Retry {
        std::atomic<int> failures{0};
        std::atomic<bool> asked{false};
        double wait = -1; // seconds until the next load (frame loop only); negative: none due
    };
    static void CountDown(Retry& r, double seconds, void (*request)(engine::AdSdk&));
    static Retry interstitialRetry;
    static Retry rewardRetry;
    static std::atomic<engine::AdSdk*> platform;
    static engine::SharedSlot<engine::AdObject> interstitial;
    static engine::SharedSlot<engine::AdObject> rewardedAd;
    static engine::SharedSlot<AdFlags> flags;
};

} // namespace game
