// The bot through the game's own session: when a stage ends, the result screen comes only after the
// ending's dance, and the bot taps its way on from it as soon as it is there.
#include "game/bot/player_bot.h"
#include "game/characters/character_stats.h"
#include "game/flow/session_fixture.h"
#include "game/ui/window_manager.h"
#include "game/world/truck_script.h"

using namespace gametest;

namespace {

using BotEnding = SessionTest;

TEST_F(BotEnding, TapsTheResultScreenThatOpensAfterTheDance) {
    RunOptions opts = Headless();
    opts.bot = true;
    opts.seed = 3;
    ASSERT_NO_FATAL_FAILURE(StartSession(opts, SaveData{.openStage = 2, .tutorialDone = true}));
    engine::World& world = this->world();
    auto state = [] { return GameManager::GM() ? GameManager::GM()->State() : GameState::Idle; };
    for (int f = 0; f < 60 * 60 && state() != GameState::Play; ++f)
        world.Step(kDt);
    ASSERT_EQ(state(), GameState::Play) << "the bot never got into play";

    // The player's truck reaches the goal: the stage ends in the player's win.
    GameManager* gm = GameManager::GM();
    CharacterStats* me = gm->player ? gm->player->GetComponent<CharacterStats>() : nullptr;
    ASSERT_TRUE(me && me->truck && gm->curStageInfo);
    me->truck->currentScore = gm->curStageInfo->goalScore;
    ASSERT_TRUE(gm->IsEnd(*me));
    game::PlayerBot* bot = session().bot();
    ASSERT_TRUE(bot);
    auto resultShown = [] {
        WindowManager* wm = WindowManager::Instance();
        return wm && GameManager::GM() && GameManager::GM()->State() == GameState::End &&
               wm->currentWindow() == Windows::Win;
    };
    const auto settled = [&] { return !bot->records().empty() && bot->records().back().settled; };
    long long shownAt = -1, settledAt = -1;
    for (long long f = 0; f < 60 * 60 && settledAt < 0; ++f) {
        world.Step(kDt);
        if (shownAt < 0 && resultShown()) shownAt = f;
        if (settled()) settledAt = f;
    }
    ASSERT_GT(shownAt, 60) << "the result screen came before the dance was over";
    ASSERT_GE(settledAt, 0) << "the bot never got past the result screen";
    EXPECT_LT(settledAt - shownAt, 60 * 3) << "the bot was slow to find the result screen's button";
    EXPECT_TRUE(bot->records().back().playerWon);
    EXPECT_EQ(bot->records().back().stage, 2);
}

} // namespace
