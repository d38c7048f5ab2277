// The player runs into a rival in a stage, stack against stack: the lighter one is thrown back along the
// ground, away from the heavier, turned to face it, and the player hears whether it won or lost.
#include "stage_play.h"

using namespace gametest;

namespace {

using Crush = StagePlay;

TEST_F(Crush, TheLighterIsThrownAwayFromTheHeavierAndThePlayerHearsWhoWon) {
    struct Case {
        const char* what;
        ItemValue playerCarries, rivalCarries;
        bool playerWins;
    };
    const Case cases[] = {
        {"the player carries more", ItemValue::Mid, ItemValue::Low, true},
        {"the rival carries more", ItemValue::Low, ItemValue::Mid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PlayFirstStage());
        AudioSource* voice = sound()->playerPlayer.get();
        ASSERT_NE(voice, nullptr);
        const float won = sound()->crushWin->length(), lost = sound()->crushLose->length();
        ASSERT_GT(std::fabs(won - lost), 4 * kDt); // told apart by their lengths

        AiBehaviour* r = Neighbour();
        ASSERT_NO_FATAL_FAILURE(ParkAtDock(r));
        CharacterStats* other = r->stats.get();
        Carry(other, Shelf(c.rivalCarries));
        Carry(player(), Shelf(c.playerCarries));
        ASSERT_FALSE(voice->isPlaying());
        Place(player(), Dock(other) + Vector3{0, 0, 3}, {0, 0, -1});
        Steer({0, -1});
        ASSERT_TRUE(StepUntil([&] { return player()->isStuned || other->isStuned; }, 2)) << "they never met";
        Steer({});
        CharacterStats* loser = c.playerWins ? other : player();
        CharacterStats* winner = c.playerWins ? player() : other;
        EXPECT_TRUE(loser->isStuned);
        EXPECT_FALSE(winner->isStuned);
        const Vector3 away = (loser->transform().position() - winner->transform().position()).normalized();
        const Vector3 from = loser->transform().position();
        // It faces the one that knocked it over.
        EXPECT_GT(Vector3::Dot(loser->transform().forward(), -away), 0.9f);

        int sounding = 0;
        float sank = 0;
        for (int f = 0; f < 60; ++f) {
            sounding += voice->isPlaying();
            world().Step(kDt);
            sank = std::max(sank, -loser->transform().position().y);
        }
        EXPECT_NEAR(sounding * kDt, c.playerWins ? won : lost, 2 * kDt) << "the other one's sound";
        const Vector3 moved = loser->transform().position() - from;
        EXPECT_GT(Vector3::Dot(moved, away), 1.0f) << "not thrown away from the winner";
        EXPECT_LT(sank, 0.15f) << "pressed into the ground";
    }
}

} // namespace
