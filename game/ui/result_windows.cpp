/*
 * Runs the two screens that end a stage, with their diamond count-up and their advertisements. The
 * buttons that need an advertisement start a coroutine, which clears the flags on GameManager,
 * asks for the advertisement and waits until a flag is set. GameManager is fetched again after
 * each wait, because it may be gone by then. The new diamond total is worked out up front, and the
 * count-up only shows it.
 */
#include "game/ui/result_windows.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/ads/google_mobile_ad_test.h"
#include "game/audio/sound_manager.h"
#include "game/flow/game_limits.h"
#include "game/flow/game_manager.h"
#include "game/ui/pop_up_button.h"
#include "game/ui/stage_reward.h"

#include <cmath>
#include <limits>

namespace game {

// From 10 to 20 at t 0.25 the float is 12.5 and the result 12.
int CountUpValue(int start, int end, float t) {
    const float a = static_cast<float>(start), b = static_cast<float>(end);
    const float v = std::trunc(a + (b - a) * engine::Clamp01(t));
    // float(INT_MAX) rounds up to 2^31: keep the conversion defined.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    // -2^31 itself fits an int, so this test is strict, while the upper one must also catch 2^31
    // itself.
    if (v < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

namespace {

void ButtonClick() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClick();
}

std::string PlusText(int v) {
    return "+" + std::to_string(v);
}

// The interstitial before the main screen, shared by both result windows.
engine::Routine WaitInterstitialAD() {
    // Cleared before the request: a flag left from an earlier advertisement would end the wait at
    // once.
    if (GameManager* gm = GameManager::GM()) gm->isInterstitialAdEnd = false;
    GoogleMobileADTest::OnClickInterstitial();
    // A missing manager ends the wait too, or the coroutine would wait for a flag that nobody can
    // set.
    co_await engine::Until([] {
        GameManager* gm = GameManager::GM();
        return !gm || gm->isInterstitialAdEnd.load();
    });
    GameManager* gm = GameManager::GM();
    if (!gm) co_return;
    gm->isInterstitialAdEnd = false;
    gm->StartMain();
}

// Clears the rewarded flags, asks for the advertisement and waits (from the next frame on) for its end.
engine::Routine AwaitRewardedAd() {
    if (GameManager* gm = GameManager::GM()) {
        gm->isRewardAdEnd = false;
        gm->isRewardAdRewarded = false;
    }
    GoogleMobileADTest::OnClickReward();
    // Either outcome ends the wait. The flags stay set, because the caller reads them to tell the
    // outcomes apart and then clears them.
    co_await engine::Until([] {
        GameManager* gm = GameManager::GM();
        return !gm || gm->isRewardAdEnd.load() || gm->isRewardAdRewarded.load();
    });
}

} // namespace

// ---- Win window

void Win1Window::Reflect(engine::TypeBuilder<Win1Window>& t) {
    t.Base<GenericWindow>()
        .Field("pop", &Win1Window::pop)
        .Field("diamondTxt", &Win1Window::diamondTxt)
        .Field("rewardTxt", &Win1Window::rewardTxt)
        .Field("finalScore", &Win1Window::finalScore)
        .Field("reward", &Win1Window::reward)
        .Field("rewardBut", &Win1Window::rewardBut)
        .Method("GetX3", &Win1Window::GetX3)
        .Method("Skip", &Win1Window::Skip)
        .Method("GoMain", &Win1Window::GoMain);
}

void Win1Window::Open() {
    GenericWindow::Open();
    if (rewardBut) rewardBut->interactable = true;
    if (pop) pop->SetIsActivatePopup(true);
    if (reward) reward->DecideReward();
    GameManager* gm = GameManager::GM();
    const int d = gm ? gm->Diamond() : 0;
    if (diamondTxt) diamondTxt->SetText(std::to_string(d));
    // Worked out from the total read before SetDiamond, so the count-up can start at the old
    // amount and end at the new one.
    const int credited = AddDiamonds(d, finalScore);
    StartCoroutine(CoDiaChange(d, credited));
    if (gm) gm->SetDiamond(credited);
    if (rewardTxt) rewardTxt->SetText(PlusText(finalScore));
    if (gm) gm->AfterClear();
}

// Lasts about a second: with frames of 0.4 s the timer reads 0.4, 0.8 and 1.2, and CountUpValue
// clamps the last to 1, so the end value is shown.
engine::Routine Win1Window::CoDiaChange(int start, int end) {
    float timer = 0;
    do {
        timer += world().deltaTime();
        if (diamondTxt) diamondTxt->SetText(std::to_string(CountUpValue(start, end, timer)));
        co_await engine::NextFrame();
    } while (timer < 1);
}

engine::Routine Win1Window::CoRewardTextChange() {
    // Copied first because the loop overwrites finalScore. A score of 50 passes 100 at half a
    // second and ends at 150; reading the field inside the loop would triple values already
    // raised.
    const int score = finalScore;
    float timer = 0;
    while (timer < 1) {
        timer += world().deltaTime();
        finalScore = CountUpValue(score, engine::MulSaturated(3, score), timer);
        if (rewardTxt) rewardTxt->SetText(PlusText(finalScore));
        co_await engine::NextFrame();
    }
}

void Win1Window::GetX3() {
    ButtonClick();
    // Disabled before the advertisement is asked for, so that one win is not tripled twice. Open
    // enables it again.
    if (rewardBut) rewardBut->interactable = false;
    if (pop) pop->SetIsActivatePopup(false);
    StartCoroutine(WaitRewardAD());
}

engine::Routine Win1Window::WaitRewardAD() {
    co_await AwaitRewardedAd();
    GameManager* gm = GameManager::GM();
    if (!gm) co_return;
    // Tested before isRewardAdEnd, so the reward counts when both flags are set.
    if (gm->isRewardAdRewarded) {
        gm->isRewardAdEnd = false;
        gm->isRewardAdRewarded = false;
        // Open has already credited s once, so only twice s is added here: a score of 50 adds 100.
        // The 2LL makes the product 64-bit, which keeps a large score from overflowing int.
        const int s = finalScore;
        const int d = gm->Diamond();
        // The earned reward is credited and saved before the count-up shows it: a Skip or a trip to the
        // main screen during that second (both reload the save) must not lose it.
        const int tripled = AddDiamonds(d, 2LL * s);
        gm->SetDiamond(tripled);
        gm->SaveData();
        StartCoroutine(CoDiaChange(d, tripled));
        co_await CoRewardTextChange();
    } else if (gm->isRewardAdEnd) {
        gm->isRewardAdEnd = false;
        gm->isRewardAdRewarded = false;
        gm->StartScene();
    }
}

void Win1Window::Skip() {
    ButtonClick();
    if (GameManager* gm = GameManager::GM()) gm->StartScene();
}

void Win1Window::GoMain() {
    ButtonClick();
    StartCoroutine(WaitInterstitialAD());
}

// ---- Defeat window

void DeafeatWindow::Reflect(engine::TypeBuilder<DeafeatWindow>& t) {
    t.Base<GenericWindow>()
        .Field("diamondTxt", &DeafeatWindow::diamondTxt)
        .Method("Continue", &DeafeatWindow::Continue)
        .Method("NoThanks", &DeafeatWindow::NoThanks);
}

// Only reads the diamond total; this window credits nothing.
void DeafeatWindow::Open() {
    GenericWindow::Open();
    if (GameManager* gm = GameManager::GM(); gm && diamondTxt)
        diamondTxt->SetText(std::to_string(gm->Diamond()));
}

void DeafeatWindow::Continue() {
    ButtonClick();
    StartCoroutine(WaitRewardAD());
}

engine::Routine DeafeatWindow::WaitRewardAD() {
    co_await AwaitRewardedAd();
    GameManager* gm = GameManager::GM();
    if (!gm) co_return;
    // The retry is granted whether or not the advertisement was watched to the end.
    if (gm->isRewardAdRewarded || gm->isRewardAdEnd) {
        // Both flags are cleared whichever one ended the wait.
        gm->isRewardAdEnd = false;
        gm->isRewardAdRewarded = false;
        gm->ContinueLevel();
    }
}

void DeafeatWindow::NoThanks() {
    ButtonClick();
    StartCoroutine(WaitInterstitialAD());
}

} // namespace game
