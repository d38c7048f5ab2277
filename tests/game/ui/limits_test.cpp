// Numbers at the end of their range: money, scores, rewards, diamonds and stage numbers stop at the limit
// instead of wrapping round to a negative number that is then shown, played and saved.
#include "engine/input/touch_input.h"
#include "game/bot/player_bot.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_limits.h"
#include "game/ui/result_windows.h"
#include "game/world/item_info.h"
#include "game/world/money.h"
#include "game/world/truck_script.h"
#include "screens_fixture.h"

#include <climits>
#include <functional>

using namespace gametest;

namespace {

// Fixture whose helpers build only what a case touches, so each case sets its own numbers on a
// fresh unit or window.
class Limits : public Screens {
protected:
    CharacterStats* Unit(const char* tag = "Player") {
        GameObject* o = world.CreateGameObject("Unit");
        o->SetTag(tag);
        auto* s = o->AddComponent<CharacterStats>();
        // The truck is a separate object that the unit merely points to; the cases about loads and
        // the goal reach their score through this pointer.
        s->truck = world.CreateGameObject("Truck")->AddComponent<TruckScript>();
        return s;
    }
    // The win window of the stage just cleared, opened by the manager with this reward.
    Win1Window* OpenWin(int reward) {
        // Null when the scene has no such window, so callers assert on the result before relying
        // on it.
        auto* win = Get<Win1Window>("Canvas/Win");
        if (!win) return nullptr;
        // The reward has to be set before Open, because the cases expect the balance and the save
        // to be updated as soon as this helper returns.
        win->finalScore = reward;
        WindowManager::Instance()->Open(Windows::Win);
        return win;
    }
};

struct Case {
    const char* what;
    SaveData save;
    // Must return void, since a failing ASSERT inside the lambda leaves it with a plain return.
    std::function<void()> run; // the game's part, after the main screen's first frame
};

} // namespace

TEST_F(Limits, BalancesScoresAndStageNumbersStopAtTheirLimit) {
    const Case cases[] = {
        {"money worth INT_MAX picked up twice",
         {},
         [this] {
             CharacterStats* me = Unit();
             Money bills;
             bills.money = INT_MAX;
             gm()->MoneyCollision(*me, bills);
             // With the balance already at INT_MAX, this second pickup is the one that would
             // overflow a plain int sum.
             gm()->MoneyCollision(*me, bills);
             EXPECT_EQ(me->money, INT_MAX);
         }},
        {"an item bought on a carried score near INT_MAX",
         {},
         [this] {
             CharacterStats* me = Unit();
             // INT_MAX - 5 plus the item's 30 passes the limit by 25, so the score must stop at
             // INT_MAX while the price is still taken in full: 100 - 10 = 90.
             me->score = INT_MAX - 5;
             me->money = 100;
             ItemInfo ring;
             ring.itemScore = 30;
             ring.price = 10;
             gm()->SetState(GameState::Play);
             EXPECT_TRUE(gm()->ItemCollsion(*me, ring));
             EXPECT_EQ(me->score, INT_MAX);
             EXPECT_EQ(me->money, 90);
         }},
        {"a truck loaded with INT_MAX twice",
         {},
         [this] {
             CharacterStats* me = Unit();
             me->truck->SavePurchased(INT_MAX);
             me->truck->SavePurchased(INT_MAX);
             EXPECT_EQ(me->truck->currentScore, INT_MAX);
         }},
        {"a truck far past the goal pays the most diamonds there are",
         {},
         [this] {
             CharacterStats* me = Unit();
             auto* stage = world.CreateGameObject("Stage")->AddComponent<Stage>();
             stage->goalScore = 1;
             gm()->curStageInfo = stage;
             me->truck->currentScore = INT_MAX;
             gm()->SetState(GameState::Play);
             // IsEnd does more than answer: it also works out additionalReward, which is checked
             // next.
             EXPECT_TRUE(gm()->IsEnd(*me));
             EXPECT_EQ(gm()->additionalReward, kMaxDiamonds);
         }},
        {"a win on a balance near INT_MAX",
         {.diamond = INT_MAX - 50},
         [this] {
             // INT_MAX - 50 + 120 would pass INT_MAX by 70. The live balance and the saved one are
             // checked separately.
             ASSERT_TRUE(OpenWin(120));
             EXPECT_EQ(gm()->Diamond(), kMaxDiamonds);
             EXPECT_EQ(Saved()->diamond, kMaxDiamonds);
         }},
        {"a tripled reward whose triple passes INT_MAX",
         {.diamond = 10},
         [this] {
             // Three times 1,000,000,000 is 3,000,000,000, above the int maximum of 2,147,483,647.
             Win1Window* win = OpenWin(1'000'000'000);
             ASSERT_TRUE(win);
             win->GetX3();
             // Sets by hand the flag for a rewarded ad, then runs frames so the window can react
             // to it.
             gm()->isRewardAdRewarded = true;
             Frames(70);
             EXPECT_EQ(win->finalScore, INT_MAX);
             EXPECT_EQ(gm()->Diamond(), kMaxDiamonds);
             EXPECT_EQ(Saved()->diamond, kMaxDiamonds);
         }},
        {"a win on the last stage number plays it again",
         {.openStage = kLastStageNumber},
         [this] {
             ASSERT_TRUE(OpenWin(120));
             EXPECT_EQ(gm()->lastOpenedStage, kLastStageNumber);
             EXPECT_EQ(Saved()->openStage, kLastStageNumber);
         }},
        {"a win on stage INT_MAX does not wrap round",
         {.openStage = INT_MAX},
         [this] {
             ASSERT_TRUE(OpenWin(120));
             // At least, not equal: staying at INT_MAX or dropping to the last stage number both
             // pass, while a wrapped negative number fails.
             EXPECT_GE(gm()->lastOpenedStage, kLastStageNumber);
             EXPECT_GE(Saved()->openStage, kLastStageNumber);
         }},
        {"the goal of random stage INT_MAX", {}, [] { EXPECT_EQ(RandomStageGoal(INT_MAX, 17), 60); }},
        {"the bot settles a stage on a negative balance once",
         {.diamond = -1000},
         [this] {
             TouchInput touch(&world.log());
             touch.Attach(world);
             PlayerBot bot(world);
             int settled = 0;
             bot.SetOnRecordSettled([&](const BotStageRecord&) { settled++; });
             gm()->SetState(GameState::End);
             bot.Step();
             gm()->SetState(GameState::Start);
             // Keeps stepping after the state has moved from End to Start, so a second settlement
             // of the same stage would raise the count above 1.
             for (int i = 0; i < 60; ++i) // the bot waits a few frames after each tap
                 bot.Step();
             EXPECT_EQ(settled, 1);
             // The touch input is local to this lambda but the world outlives it, so it is
             // detached before it is destroyed.
             touch.Detach();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadMain(c.save);
        // A fatal failure inside LoadMain returns only from LoadMain, so the loop must check for
        // it. The check covers the whole test: a failed ASSERT in one case's run also stops the
        // loop here, after the next load.
        if (HasFatalFailure()) return;
        c.run();
    }
}
