/*
 * Checks the game manager's rules for encounters, purchases and winning by calling its methods
 * directly, without stepping the world. The fixture wires a manager to a sound manager and a
 * camera, then builds bare carriers, each with a tray as its child. A test sets stacks, money or
 * truck scores by hand, makes the call, and reads the result from the carriers, the camera, the
 * vibration counter and the game state. That state persists between calls, so the order of steps
 * within a test matters.
 */
#include "game/camera/camera_move.h"
#include "game/characters/ai_behaviour.h"
#include "game/characters/character_stats.h"
#include "game/flow/game_fixture.h"
#include "game/world/box.h"
#include "game/world/lift_load.h"
#include "game/world/money.h"
#include "game/world/truck_script.h"

using namespace gametest;

namespace {
// One carrier as the tests handle it: the stats hold the results, while the tray is what gets
// passed to the collision call. Both are plain pointers to objects created in the world, so they
// must not be used after the carrier is destroyed.
struct Unit {
    CharacterStats* stats;
    GameObject* tray;
};
} // namespace

class Encounters : public GameTest {
protected:
    GameManager* gm = nullptr;
    CameraMove* cam = nullptr;
    SoundManager* sound = nullptr;
    UnitStats playerKind, aiKind, tankKind;

    void SetUp() override {
        playerKind.type = UnitType::Player;
        aiKind.type = UnitType::Ai;
        tankKind.type = UnitType::Ai_Tank;
        GameObject* manager = world.CreateGameObject("GameManager");
        gm = manager->AddComponent<GameManager>();
        sound = manager->AddComponent<SoundManager>();
        gm->sound = sound;
        cam = world.CreateGameObject("Main Camera")->AddComponent<CameraMove>();
        gm->mainCam = cam;
    }
    // The score is derived from the stack, so a stack of 3 starts with 30 and a loser's score of 0
    // shows a real reset. The stats keep the address of the kind, which therefore has to outlive
    // the carrier.
    Unit MakeUnit(const char* name, const UnitStats* kind, int stack, Vector3 at) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<CharacterStats>();
        s->stats = kind;
        s->itemStack = stack;
        s->score = stack * 10;
        if (kind->type != UnitType::Player)
            o->AddComponent<AiBehaviour>();
        else
            o->SetTag("Player");
        GameObject* tray = world.CreateGameObject("Tray", &o->transform());
        return {s, tray};
    }
};

TEST_F(Encounters, HeavierStackWinsTable) {
    struct Case {
        const char* what;
        int stackA, stackB;
        bool stunA, stunB;
        const UnitStats* kindA;
        const UnitStats* kindB;
        // The heavier stack wins whichever side it is on: 3 against 2 makes B lose, 1 against 4
        // makes A lose. An empty, equal or already stunned side leaves no loser.
        int loser; // 0: none, 1: A, 2: B
        const char* line;
    };
    const Case cases[] = {
        {"both empty", 0, 0, false, false, &playerKind, &aiKind, 0, nullptr},
        {"A empty", 0, 2, false, false, &playerKind, &aiKind, 0, "a가 돈을 흘림"},
        {"B empty", 3, 0, false, false, &playerKind, &aiKind, 0, "b가 돈을 흘림"},
        {"equal", 2, 2, false, false, &playerKind, &aiKind, 0, "같아서 아무일도 일어나지 않아요"},
        {"A stunned", 3, 1, true, false, &playerKind, &aiKind, 0, nullptr},
        {"B stunned", 3, 1, false, true, &playerKind, &aiKind, 0, nullptr},
        {"player heavier", 3, 2, false, false, &playerKind, &aiKind, 2, nullptr},
        {"rival heavier", 1, 4, false, false, &playerKind, &aiKind, 1, nullptr},
        {"two rivals", 2, 5, false, false, &aiKind, &aiKind, 1, nullptr},
        {"tank wins", 1, 4, false, false, &aiKind, &tankKind, 1, nullptr},
        {"tank loses", 6, 4, false, false, &aiKind, &tankKind, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        Unit a = MakeUnit("A", c.kindA, c.stackA, {0, 0, 0});
        Unit b = MakeUnit("B", c.kindB, c.stackB, {0, 0, 2});
        a.stats->isStuned = c.stunA;
        b.stats->isStuned = c.stunB;
        // Cleared for each case, so a shake from an earlier encounter can't count for this one.
        // The vibration counter keeps running instead, so only its difference is compared.
        cam->isCameraShake = false;
        int vibrations = sound->vibrations;

        gm->DecideTrayCollision(*a.tray, *b.tray);

        // True only if this call emptied the stack. With 1 against 4, A goes from 1 to 0 and must
        // be the loser; a stack that began at 0 proves nothing and is ruled out.
        EXPECT_EQ(a.stats->itemStack == 0 && c.stackA > 0 && !c.stunA, c.loser == 1);
        EXPECT_EQ(b.stats->itemStack == 0 && c.stackB > 0 && !c.stunB, c.loser == 2);
        if (c.loser) {
            CharacterStats* loser = c.loser == 1 ? a.stats : b.stats;
            EXPECT_TRUE(loser->isStuned);
            EXPECT_EQ(loser->score, 0);
        }
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << c.line;
        }
        bool playerInvolved = c.kindA->type == UnitType::Player || c.kindB->type == UnitType::Player;
        EXPECT_EQ(cam->isCameraShake, c.loser && playerInvolved);
        EXPECT_EQ(sound->vibrations - vibrations, c.loser && playerInvolved ? 1 : 0);
        // Only a tank that wins becomes a crusher.
        auto* tankB = b.stats->GetComponent<AiBehaviour>();
        if (c.kindB == &tankKind) {
            EXPECT_EQ(tankB->isCrush, c.loser == 1);
        }
        world.Destroy(&a.stats->gameObject());
        world.Destroy(&b.stats->gameObject());
        world.FlushDestroyed();
    }
    EXPECT_FLOAT_EQ(cam->shakeInfo.power, 1.5f);
    EXPECT_FLOAT_EQ(cam->shakeInfo.time, 0.4f);
    EXPECT_FLOAT_EQ(cam->shakeInfo.cool, 0.2f);
}

TEST_F(Encounters, MoneyAnyTimeItemsOnlyInPlayAndWhenAffordable) {
    MakePool(world);
    Unit p = MakeUnit("Player", &playerKind, 0, {});
    p.tray->AddComponent<LiftLoad>();
    Money coin;
    coin.money = 30;
    gm->MoneyCollision(*p.stats, coin); // money is collected in any state
    EXPECT_EQ(p.stats->money, 30);

    ItemInfo cake;
    cake.price = 25;
    cake.value = ItemValue::Mid;
    cake.itemScore = 7;
    // The 30 in hand would cover the price of 25, so only the game state stands in the way.
    EXPECT_FALSE(gm->ItemCollsion(*p.stats, cake)); // not in play yet
    gm->SetState(GameState::Play);
    ItemInfo ring;
    ring.price = 31;
    EXPECT_FALSE(gm->ItemCollsion(*p.stats, ring)); // too dear
    EXPECT_EQ(p.stats->money, 30);
    EXPECT_TRUE(gm->ItemCollsion(*p.stats, cake));
    EXPECT_EQ(p.stats->money, 5);
    EXPECT_EQ(p.stats->itemStack, 2); // a mid item weighs 2
    EXPECT_EQ(p.stats->score, 7);
    ASSERT_EQ(p.tray->GetComponent<LiftLoad>()->purchaseds.size(), 1u); // one box on the column
    // Compares addresses: the box points at the caller's item, so that item must outlive the box.
    EXPECT_EQ(p.tray->GetComponent<LiftLoad>()->purchaseds[0]->GetComponent<Box>()->itemInfo, &cake);
}

TEST_F(Encounters, TheFirstTruckAtTheGoalWinsOnce) {
    GameObject* stageObject = world.CreateGameObject("Stage");
    auto* stage = stageObject->AddComponent<Stage>();
    stage->goalScore = 50;
    gm->curStageInfo = stage;
    gm->SetState(GameState::Play);
    Unit a = MakeUnit("A", &aiKind, 0, {});
    Unit b = MakeUnit("B", &aiKind, 0, {});
    auto* ta = world.CreateGameObject("TruckA")->AddComponent<TruckScript>();
    auto* tb = world.CreateGameObject("TruckB")->AddComponent<TruckScript>();
    a.stats->truck = ta;
    b.stats->truck = tb;

    // One short of the goal of 50, to pin down the boundary.
    ta->currentScore = 49;
    EXPECT_FALSE(gm->IsEnd(*a.stats));
    EXPECT_EQ(gm->State(), GameState::Play);
    ta->currentScore = 50; // exactly the goal wins
    EXPECT_TRUE(gm->IsEnd(*a.stats));
    EXPECT_EQ(gm->additionalReward, 100);
    EXPECT_EQ(gm->State(), GameState::End);
    EXPECT_EQ(gm->winner.get(), a.stats);
    EXPECT_EQ(cam->winner.get(), &a.stats->gameObject());
    tb->currentScore = 80; // the second truck changes nothing
    EXPECT_FALSE(gm->IsEnd(*b.stats));
    EXPECT_EQ(gm->winner.get(), a.stats);
    EXPECT_EQ(gm->additionalReward, 100);
}
