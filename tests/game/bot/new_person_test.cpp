// The bot that plays as a new person, through the game's own session from boot into stage 1: it knows a
// money spot or a shelf only once the camera has shown it, and only a reaction time after that.
#include "game/bot/bot_profile.h"
#include "game/bot/player_bot.h"
#include "game/flow/session_fixture.h"

#include <map>

using namespace gametest;

namespace {

class NewPerson : public SessionTest {
protected:
    // A headless session with the bot of that profile, booted up to the first frame of play.
    void StartPlay(const std::string& profile) {
        RunOptions opts = Headless();
        opts.bot = true;
        opts.botProfile = profile;
        opts.seed = 5;
        ASSERT_NO_FATAL_FAILURE(StartSession(opts));
        ASSERT_TRUE(
            StepUntil([] { return GameManager::GM() && GameManager::GM()->State() == GameState::Play; }, 60))
            << "the bot never got into play";
    }
};

TEST_F(NewPerson, KnowsASpotOnlyAReactionTimeAfterTheCameraShowedIt) {
    ASSERT_NO_FATAL_FAILURE(StartPlay("new-person"));
    engine::World& world = this->world();
    game::PlayerBot* bot = session().bot();
    ASSERT_TRUE(bot);
    const double reaction = bot->profile().reactionSeconds;
    ASSERT_GT(reaction, 0.1);
    // When each spot was first on screen, and when the bot first knew it.
    std::map<const engine::GameObject*, double> shown, known;
    int neverShown = 0;
    for (int f = 0; f < 60 * 20 && GameManager::GM()->State() == GameState::Play; ++f) {
        world.Step(kDt);
        const double now = world.time();
        for (const game::BotSight::Spot& s : bot->sight().spots()) {
            const engine::GameObject* o = s.spot.get();
            if (!shown.count(o) && game::BotSight::OnScreen(world, s.position)) shown[o] = now;
            if (!known.count(o) && s.seenAt >= 0) known[o] = now;
        }
    }
    ASSERT_FALSE(bot->sight().spots().empty());
    for (const game::BotSight::Spot& s : bot->sight().spots()) {
        const engine::GameObject* o = s.spot.get();
        SCOPED_TRACE(o->name);
        if (!known.count(o)) {
            neverShown += shown.count(o) ? 0 : 1;
            continue;
        }
        ASSERT_TRUE(shown.count(o)) << "known without ever being on screen";
        // The look of the frame it came on screen reaches the bot reaction seconds later (within a frame).
        EXPECT_GE(known[o] - shown[o], reaction - kDt - 1e-6);
        EXPECT_LE(known[o] - shown[o], reaction + kDt + 1e-6);
    }
    // Stage 1's town is larger than one screen: twenty seconds in, some of it is still unseen.
    EXPECT_GT(neverShown, 0);
    EXPECT_GT(known.size(), 0u);
}

TEST_F(NewPerson, TheStrongBotNeedsNoEyes) {
    // The default profile plays from what the game knows and keeps no sight of its own.
    ASSERT_NO_FATAL_FAILURE(StartPlay(""));
    ASSERT_TRUE(session().bot());
    EXPECT_EQ(session().bot()->profile().name, "strong");
    Run(5);
    EXPECT_TRUE(session().bot()->sight().spots().empty());
}

TEST(BotProfiles, AreFoundByName) {
    ASSERT_TRUE(game::FindBotProfile(""));
    EXPECT_EQ(game::FindBotProfile("")->name, "strong");
    ASSERT_TRUE(game::FindBotProfile("new-person"));
    EXPECT_TRUE(game::FindBotProfile("new-person")->seesOnlyScreen);
    EXPECT_FALSE(game::FindBotProfile("Strong"));
    EXPECT_EQ(game::BotProfileNames(), "strong, new-person");
}

TEST(BotProfiles, AnUnknownProfileStopsTheSession) {
    ResetGameStatics();
    engine::RunOptions opts;
    opts.headless = true;
    opts.quiet = true;
    opts.bot = true;
    opts.botProfile = "expert";
    game::GameSession session;
    std::string err;
    EXPECT_FALSE(session.Configure(opts, nullptr, err));
    EXPECT_NE(err.find("expert"), std::string::npos) << err;
    EXPECT_NE(err.find("new-person"), std::string::npos) << err;
}

} // namespace
