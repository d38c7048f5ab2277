/*
 * Requests the two advertisements, shows them and passes their outcome to the game. Init leads to
 * the two request functions, whose handlers raise flags in the shared AdFlags, ask for a
 * replacement when an ad closes, or count a failed load. The failure handler only marks that a
 * retry is wanted; Update, on the frame loop, does the waiting and sends the new request. Shared
 * slots and atomics carry this state between the platform's thread and the frame loop.
 */
#include "game/ads/google_mobile_ad_test.h"

#include "engine/core/log.h"

#include <algorithm>

#ifndef HT_AD_INTERSTITIAL_ID
#define HT_AD_INTERSTITIAL_ID "house-interstitial-1"
#endif
#ifndef HT_AD_REWARD_ID
#define HT_AD_REWARD_ID "house-rewarded-1"
#endif
#ifndef HT_AD_TEST_DEVICE_ID
#define HT_AD_TEST_DEVICE_ID "00000000000000000000000000000000"
#endif

namespace game {

const std::string GoogleMobileADTest::interstitial1Id = HT_AD_INTERSTITIAL_ID;
const std::string GoogleMobileADTest::reward1Id = HT_AD_REWARD_ID;
const std::string GoogleMobileADTest::testDeviceId = HT_AD_TEST_DEVICE_ID;
engine::SharedSlot<engine::AdObject> GoogleMobileADTest::interstitial;
engine::SharedSlot<engine::AdObject> GoogleMobileADTest::rewardedAd;
engine::SharedSlot<AdFlags> GoogleMobileADTest::flags;
GoogleMobileADTest::Retry GoogleMobileADTest::interstitialRetry;
GoogleMobileADTest::Retry GoogleMobileADTest::rewardRetry;
std::atomic<engine::AdSdk*> GoogleMobileADTest::platform{nullptr};

// The raw pointer is kept for the completion callback and for later retries, so sdk has to outlive
// both.
void GoogleMobileADTest::Init(engine::AdSdk& sdk) {
    platform = &sdk;
    sdk.SetTestDeviceIds({testDeviceId});
    engine::AdSdk* s = &sdk;
    sdk.Initialize([s] {
        RequestInterstitial(*s);
        RequestReward(*s);
    });
}

// Destroys the ad it replaces, then sets the handlers and stores the new ad before LoadAd, so an
// event raised by the load finds the handlers in place and the slot already holding this ad.
void GoogleMobileADTest::RequestInterstitial(engine::AdSdk& sdk) {
    if (auto old = interstitial.load()) old->Destroy();
    std::shared_ptr<engine::AdObject> ad = sdk.CreateInterstitial(interstitial1Id);
    ad->onLoaded = HandleOnAdLoaded;
    ad->onOpening = HandleOnAdOpened;
    ad->onClosed = HandleOnAdClosed;
    ad->onFailedToLoad = OnAdFailedToLoad;
    ad->onFailedToShow = HandleOnAdFailedToShow;
    interstitial.store(ad);
    ad->LoadAd(engine::AdRequest{});
}

void GoogleMobileADTest::RequestReward(engine::AdSdk& sdk) {
    if (auto old = rewardedAd.load()) old->Destroy();
    std::shared_ptr<engine::AdObject> ad = sdk.CreateRewarded(reward1Id);
    ad->onLoaded = HandleRewardedAdLoaded;
    ad->onOpening = HandleRewardedAdOpening;
    ad->onClosed = HandleRewardedOnAdClosed;
    // Both kinds share this handler, which picks the retry record by the sender's kind.
    ad->onFailedToLoad = OnAdFailedToLoad;
    ad->onUserEarnedReward = HandleUserEarnedReward;
    ad->onFailedToShow = HandleOnAdFailedToShow;
    rewardedAd.store(ad);
    ad->LoadAd(engine::AdRequest{});
}

// When no ad is loaded the end flag is raised at once, so a screen that waits for it goes on
// without an ad instead of waiting for a close event.
void GoogleMobileADTest::OnClickInterstitial() {
    auto ad = interstitial.load();
    if (ad && ad->IsLoaded())
        ad->Show();
    else if (auto f = flags.load())
        f->isInterstitialAdEnd = true;
}

void GoogleMobileADTest::OnClickReward() {
    auto ad = rewardedAd.load();
    if (ad && ad->IsLoaded())
        ad->Show();
    else if (auto f = flags.load())
        f->isRewardAdEnd = true;
}

// A first failure counts as 1 and gives 4 s, the second 8, the third 16; from the fifth on it
// stays at 64. The loop stops at the cap, so a long run of failures adds no more doublings.
double GoogleMobileADTest::RetryDelay(int failuresInARow) {
    double wait = kFirstRetrySeconds;
    for (int i = 1; i < failuresInARow && wait < kMaxRetrySeconds; ++i)
        wait *= 2;
    return std::min(wait, kMaxRetrySeconds);
}

void GoogleMobileADTest::CountDown(Retry& r, double seconds, void (*request)(engine::AdSdk&)) {
    // The exchange takes and clears the mark in one step, so a failure reported meanwhile is left
    // for the next frame. The wait starts with this frame's own time: 4 s at 0.5 s a frame ends on
    // the eighth call.
    if (r.asked.exchange(false)) r.wait = RetryDelay(r.failures);
    if (r.wait < 0) return;
    r.wait -= seconds;
    // A hair of slack: the run's clock sums float frame times.
    if (r.wait > 1e-6) return;
    // Set to none due before the request, so one countdown sends one request; another failure sets
    // asked again and starts the next.
    r.wait = -1;
    if (engine::AdSdk* sdk = platform.load()) request(*sdk);
}

void GoogleMobileADTest::Update(double seconds) {
    CountDown(interstitialRetry, seconds, RequestInterstitial);
    CountDown(rewardRetry, seconds, RequestReward);
}

void GoogleMobileADTest::HandleOnAdLoaded(engine::AdObject&) {
    interstitialRetry.failures = 0;
}
void GoogleMobileADTest::HandleOnAdOpened(engine::AdObject&) {}
void GoogleMobileADTest::OnAdFailedToLoad(engine::AdObject& sender, const std::string& error) {
    Retry& r = sender.kind() == engine::AdKind::Rewarded ? rewardRetry : interstitialRetry;
    // The count goes up before asked is set, so a frame loop that sees the mark also reads a count
    // that includes this failure. The local copy keeps the logged delay that of this failure.
    const int failures = ++r.failures;
    r.asked = true;
    if (auto f = flags.load(); f && f->log)
        f->log->Info(engine::Cat(sender.kind() == engine::AdKind::Rewarded ? "Rewarded" : "Interstitial",
                                 " advertisement failed to load (", error, "); trying again in ",
                                 RetryDelay(failures), " s"));
}
void GoogleMobileADTest::HandleRewardedAdLoaded(engine::AdObject&) {
    rewardRetry.failures = 0;
}
void GoogleMobileADTest::HandleRewardedAdOpening(engine::AdObject&) {}

void GoogleMobileADTest::HandleOnAdClosed(engine::AdObject& sender) {
    // The replacement is requested before the flag goes up, so a screen that sees the end finds
    // the next load already under way. The request destroys the stored ad, so sender is not used
    // after it.
    RequestInterstitial(sender.sdk());
    if (auto f = flags.load()) {
        f->isInterstitialAdEnd = true;
        if (f->log) f->log->Info("전면광고닫힘");
    }
}

void GoogleMobileADTest::HandleRewardedOnAdClosed(engine::AdObject& sender) {
    RequestReward(sender.sdk());
    if (auto f = flags.load()) f->isRewardAdEnd = true;
}

// Kept apart from the end flag: closing alone raises only isRewardAdEnd, which is how a screen
// tells an earned reward from an ad that merely ended.
void GoogleMobileADTest::HandleUserEarnedReward(engine::AdObject&, const engine::AdReward&) {
    if (auto f = flags.load()) f->isRewardAdRewarded = true;
}

void GoogleMobileADTest::HandleOnAdFailedToShow(engine::AdObject& sender, const std::string& error) {
    auto f = flags.load();
    if (!f) return;
    if (f->log) f->log->Warning("Advertisement could not be shown: " + error);
    if (sender.kind() == engine::AdKind::Rewarded)
        f->isRewardAdEnd = true;
    else
        f->isInterstitialAdEnd = true;
}

// Flags and platform go first, so an event raised by Destroy finds no flags to set and no retry
// has a platform to ask. The wait is a plain double that CountDown also writes, so call this on
// the thread that runs Update.
void GoogleMobileADTest::Reset() {
    flags.store(nullptr);
    platform = nullptr;
    for (Retry* r : {&interstitialRetry, &rewardRetry}) {
        r->failures = 0;
        r->asked = false;
        r->wait = -1;
    }
    if (auto a = interstitial.exchange(nullptr)) a->Destroy();
    if (auto a = rewardedAd.exchange(nullptr)) a->Destroy();
}

} // namespace game
