// The tutorial stands before the first stage a player ever plays, and never again: not before the next
// stage, and not after the game is started again.
#include "stage_play.h"

using namespace gametest;

namespace {

using TutorialOnce = StagePlay;

TEST_F(TutorialOnce, ComesBeforeTheFirstStageOnly) {
    bool shown = false;
    ASSERT_NO_FATAL_FAILURE(Boot()); // a fresh install
    ASSERT_NO_FATAL_FAILURE(PlayNextStage(&shown));
    EXPECT_TRUE(shown) << "no tutorial before the first stage";
    ASSERT_NO_FATAL_FAILURE(PlayNextStage(&shown)); // the next stage, or the same one again
    EXPECT_FALSE(shown) << "the tutorial again before the next stage";
    ASSERT_NO_FATAL_FAILURE(Boot()); // the game started again
    ASSERT_NO_FATAL_FAILURE(PlayNextStage(&shown));
    EXPECT_FALSE(shown) << "the tutorial again after a restart";
}

} // namespace
