// The race board of the in-play screen on the game's own "Game" scene and stage 1: the goal and every
// truck's delivered score as the trucks hold them, the player's carried score apart from its delivered
// one, through the frame loop while the rivals play.
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/shell_facilities.h"
#include "game/characters/character_stats.h"
#include "game/flow/save_system.h"
#include "game/flow/stage_map.h"
#include "game/ui/indicator_player.h"
#include "game/ui/score_board.h"
#include "game/world/item_info.h"
#include "game/world/item_script.h"
#include "game/world/truck_script.h"
#include "screens_fixture.h"

namespace gametest {
namespace {

// The real start-up: boot (the pool), the main screen, then stage 1 as a swipe starts it.
class Board : public Screens {
protected:
    void SetUp() override {
        world.SetContentDir(HT_CONTENT_DIR);
        AddStageMapSource(world);
        facilities.Attach(world);
        physics = std::make_unique<PhysicsWorld>(world);
        nav = std::make_unique<Navigation>(world);
        game::SaveData d;
        d.tutorialDone = true;
        ASSERT_TRUE(SaveSystem::Save(world, d));
        ASSERT_TRUE(world.LoadSceneNow("Boot")) << Errors();
        for (int i = 0; i < 600 && !world.GetSceneByName("Stage0"); ++i)
            world.Step(kDt);
        world.Step(kDt);
        ASSERT_NE(gm(), nullptr) << Errors();
        gm()->StartScene();
        for (int i = 0; i < 60 * 20 && !(gm() && gm()->State() == GameState::Play); ++i)
            world.Step(kDt);
        ASSERT_TRUE(gm() && gm()->State() == GameState::Play) << "the stage never started\n" << Errors();
        board = world.FindObjectOfType<ScoreBoard>();
        ASSERT_NE(board, nullptr);
        me = gm()->player->GetComponent<CharacterStats>();
        stage = gm()->curStageInfo.get();
    }

    ShellFacilities facilities{world.log()};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Navigation> nav;
    std::string Shown(const ScoreChip& c) const { return c.scoreText ? c.scoreText->text : "<no text>"; }

    ScoreBoard* board = nullptr;
    CharacterStats* me = nullptr;
    Stage* stage = nullptr;
};

TEST_F(Board, FromTheStartOfPlayItShowsTheGoalAndEveryTruckInItsColour) {
    ASSERT_TRUE(board->root && board->root->activeInHierarchy());
    EXPECT_EQ(board->goalText->text, "GOAL " + std::to_string(stage->goalScore));
    ASSERT_EQ(board->rivalChips.size(), 3u);
    EXPECT_EQ(board->playerChip->truck.get(), me->truck.get());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(board->rivalChips[i]->truck.get(), stage->Ais[i]->truck.get());
    }
    for (ScoreChip* c : {board->playerChip.get(), board->rivalChips[0].get(), board->rivalChips[1].get(),
                         board->rivalChips[2].get()}) {
        EXPECT_EQ(Shown(*c), "0");
        EXPECT_EQ(c->swatch->color, TruckColor(*c->truck));
    }
    EXPECT_FALSE(board->carriedGroup->activeSelf()); // nothing carried yet
}

// Every frame of a stretch of real play a chip never shows more than its truck holds and never counts
// down; each delivery is on the chip within the count-up time.
TEST_F(Board, TheShownScoresFollowTheRivalsDeliveries) {
    std::vector<ScoreChip*> chips{board->playerChip.get()};
    for (auto& c : board->rivalChips)
        chips.push_back(c.get());
    std::vector<int> last(chips.size(), 0);
    std::vector<int> changedFrame(chips.size(), -1);
    int deliveries = 0;
    const int countUpFrames = static_cast<int>(std::ceil(board->playerChip->countUpTime / kDt)) + 1;
    int settledAt = -1; // the frame by which the third delivery has counted up
    for (int f = 0; f < 60 * 120 && gm()->State() == GameState::Play && f != settledAt; ++f) {
        std::vector<int> before;
        for (ScoreChip* c : chips)
            before.push_back(c->truck->currentScore);
        world.Step(kDt);
        for (size_t i = 0; i < chips.size(); ++i) {
            SCOPED_TRACE(chips[i]->gameObject().name);
            const int truck = chips[i]->truck->currentScore;
            if (truck != before[i]) {
                changedFrame[i] = f;
                if (++deliveries == 3) settledAt = f + countUpFrames + 1;
            }
            const int shown = std::stoi(Shown(*chips[i]));
            ASSERT_EQ(shown, chips[i]->shown());
            ASSERT_LE(shown, truck) << "frame " << f;
            ASSERT_GE(shown, last[i]) << "frame " << f;
            if (changedFrame[i] >= 0 && f - changedFrame[i] >= countUpFrames) {
                ASSERT_EQ(shown, truck) << "frame " << f << ", delivered at " << changedFrame[i];
            }
            last[i] = shown;
        }
    }
    EXPECT_GE(deliveries, 2) << "the rivals delivered too little to check the board";
}

TEST_F(Board, TheCarriedScoreStaysApartFromTheDeliveredOneUntilItIsInTheTruck) {
    Indicator_Player* bar = board->playerBar.get();
    ASSERT_NE(bar, nullptr);
    const ItemInfo* item = nullptr;
    for (auto& spot : stage->LowItems)
        if (auto* held = spot ? spot->GetComponentInChildren<ItemScript>() : nullptr) item = held->info;
    ASSERT_NE(item, nullptr);
    me->money = item->price * 2;
    ASSERT_TRUE(gm()->ItemCollsion(*me, *item));
    ASSERT_TRUE(gm()->ItemCollsion(*me, *item));
    const int carried = 2 * item->itemScore;
    const float goal = static_cast<float>(stage->goalScore);
    world.Step(kDt);
    EXPECT_TRUE(board->carriedGroup->activeSelf());
    EXPECT_EQ(board->carriedText->text, "+" + std::to_string(carried));
    EXPECT_EQ(Shown(*board->playerChip), "0");
    EXPECT_FLOAT_EQ(board->playerChip->fill->fillAmount, 0);       // the delivered fill
    EXPECT_FLOAT_EQ(bar->progressImg->fillAmount, carried / goal); // carried and delivered together
    // The carried part is a lighter tint of the player's colour than the delivered part.
    EXPECT_NE(bar->progressImg->color, board->playerChip->fill->color);

    me->LoadUp(); // the score goes into the truck at once; the chip counts up to it
    world.Step(kDt);
    EXPECT_EQ(me->truck->currentScore, carried);
    EXPECT_FALSE(board->carriedGroup->activeSelf());
    EXPECT_LT(board->playerChip->shown(), carried);
    for (int i = 0; i < 60; ++i)
        world.Step(kDt);
    EXPECT_EQ(Shown(*board->playerChip), std::to_string(carried));
    EXPECT_FLOAT_EQ(board->playerChip->fill->fillAmount, carried / goal);
    EXPECT_FLOAT_EQ(bar->progressImg->fillAmount, carried / goal);
    EXPECT_EQ(board->playerChip->fill->color, TruckColor(*me->truck));
}

} // namespace
} // namespace gametest
