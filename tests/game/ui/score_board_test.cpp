// The race board of the in-play screen on the game's own "Game" scene and stage 1: the goal and every
// truck's delivered score as the trucks hold them, the player's carried score apart from its delivered
// one, through the frame loop while the rivals play.
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/shell_facilities.h"
#include "engine/ui/rect_transform.h"
#include "game/characters/character_stats.h"
#include "game/flow/save_system.h"
#include "game/flow/stage_map.h"
#include "game/ui/hud_feedback.h"
#include "game/ui/indicator_player.h"
#include "game/ui/score_board.h"
#include "game/world/item_info.h"
#include "game/world/item_script.h"
#include "game/world/lift_load.h"
#include "game/world/money.h"
#include "game/world/spawn_object.h"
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
        ASSERT_TRUE(SaveSystem::SaveNow(world, d));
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
    const ItemInfo* ShelfItem() const {
        for (auto& spot : stage->LowItems)
            if (auto* held = spot ? spot->GetComponentInChildren<ItemScript>() : nullptr) return held->info;
        return nullptr;
    }
    void StepFor(float seconds) {
        for (float t = 0; t < seconds; t += kDt)
            world.Step(kDt);
    }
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

// Each thing the player does gets its answer on the screen within a frame, and the answer goes away.
TEST_F(Board, PickingUpBuyingDeliveringAndCrushingEachGetAVisibleAnswer) {
    auto* fb = world.FindObjectOfType<HudFeedback>();
    ASSERT_NE(fb, nullptr);
    ASSERT_TRUE(fb->moneyPop && fb->carriedPop && fb->floatTemplate && fb->burstTemplate && fb->crushFlash);
    world.Step(kDt);
    EXPECT_EQ(fb->floatersShown(), 0);

    // Money: a floating "+N" and a pop of the counter.
    Money* money = nullptr;
    for (auto& spot : stage->moneys)
        if (auto* m = spot ? spot->GetComponentInChildren<Money>() : nullptr) money = m;
    ASSERT_NE(money, nullptr);
    gm()->MoneyCollision(*me, *money);
    world.Step(kDt);
    EXPECT_EQ(fb->floaterTexts(), (std::vector<std::string>{"+" + std::to_string(money->money)}));
    EXPECT_GT(fb->moneyPop->transform().localScale().x, 1.1f);
    StepFor(fb->floatTime + 0.1f);
    EXPECT_EQ(fb->floatersShown(), 0);
    EXPECT_FLOAT_EQ(fb->moneyPop->transform().localScale().x, 1);

    // A purchase: "+score", a burst of dots and a pop of the carried score.
    const ItemInfo* item = ShelfItem();
    ASSERT_NE(item, nullptr);
    me->money = item->price;
    ASSERT_TRUE(gm()->ItemCollsion(*me, *item));
    world.Step(kDt);
    EXPECT_EQ(fb->floaterTexts(), (std::vector<std::string>{"+" + std::to_string(item->itemScore)}));
    EXPECT_EQ(fb->dotsShown(), fb->burstDots);
    EXPECT_GT(fb->carriedPop->transform().localScale().x, 1.1f);
    StepFor(std::max(fb->floatTime, fb->burstTime) + 0.1f);
    EXPECT_EQ(fb->dotsShown(), 0);

    // A delivery: "+score" over the truck, and the truck's own label counts up to it once in view.
    me->LoadUp();
    world.Step(kDt);
    EXPECT_EQ(fb->floaterTexts(), (std::vector<std::string>{"+" + std::to_string(item->itemScore)}));
    // Back from the truck view, the truck's own label counts up what it got while out of the frame.
    ScoreChip* label = board->truckLabels.empty() ? nullptr : board->truckLabels[0].get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->truck.get(), me->truck.get());
    // The player starts beside its truck: it walks off up the town, out of the trucks' frame, while the
    // truck view runs.
    const Vector3 bay = me->truck->dokingSpot->transform().position();
    me->transform().SetPosition({bay.x, me->transform().position().y, bay.z + 40});
    StepFor(3.2f); // the truck view is over; a few steps up the street the trucks are in the frame
    me->transform().SetPosition({bay.x, me->transform().position().y, bay.z + 8});
    int inView = -1;
    for (int f = 0; f < 60 * 2 && inView < 0; ++f) {
        world.Step(kDt);
        if (label->gameObject().activeSelf()) inView = f;
    }
    ASSERT_GE(inView, 0) << "the player's truck never came into view";
    EXPECT_LT(label->shown(), me->truck->currentScore);
    StepFor(label->countUpTime + 0.1f);
    EXPECT_EQ(label->scoreText->text, std::to_string(me->truck->currentScore));

    // A crush the player wins: a flash in the winning colour and "CRUSH!".
    CharacterStats* rival = stage->Ais[0].get();
    me->itemStack = 3;
    rival->itemStack = 1;
    rival->isStuned = false;
    me->isStuned = false;
    LiftLoad* myTray = me->GetComponentInChildren<LiftLoad>();
    LiftLoad* theirTray = rival->GetComponentInChildren<LiftLoad>();
    ASSERT_TRUE(myTray && theirTray);
    StepFor(fb->floatTime + 0.1f);
    gm()->DecideTrayCollision(theirTray->gameObject(), myTray->gameObject());
    world.Step(kDt);
    ASSERT_TRUE(rival->isStuned) << "the rival's stack fell";
    EXPECT_EQ(fb->floaterTexts(), (std::vector<std::string>{"CRUSH!"}));
    EXPECT_TRUE(fb->crushFlash->enabled());
    EXPECT_GT(fb->crushFlash->color.a, 0);
    Color rgb = fb->crushFlash->color;
    rgb.a = 1;
    EXPECT_EQ(rgb, fb->crushWinColor);
    StepFor(fb->flashTime + 0.1f);
    EXPECT_FALSE(fb->crushFlash->enabled());
}

} // namespace
} // namespace gametest
