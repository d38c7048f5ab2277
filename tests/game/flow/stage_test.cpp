/*
 * Checks the goal score and the rivals a stage ends up with, and the random draws behind them. The
 * fixture makes a game manager and a tagged stage; the stage tests set the manager's stage numbers
 * and stored draw by hand and then call Init, which has to find them already in place. The last
 * test calls the draw functions themselves, often enough to see both ends of their ranges.
 */
#include "game/characters/character_stats.h"
#include "game/flow/game_fixture.h"
#include "game/world/truck_script.h"

using namespace gametest;

TEST(RandomStages, GoalGrowsByFiveEveryFiveStagesUpToSixty) {
    struct Case {
        int stage, goal;
    };
    // The cases sit on both sides of each step they test. With 17 as the last authored stage the
    // goal is 30 + 5 * ((stage - 17) / 5) in whole numbers, at most 60: stage 21 gives 4 / 5 = 0
    // and 30, stage 22 gives 5 / 5 = 1 and 35, stage 47 gives 6 and 60.
    const Case cases[] = {{18, 30}, {21, 30}, {22, 35}, {26, 35}, {27, 40},  {31, 40},
                          {32, 45}, {42, 55}, {46, 55}, {47, 60}, {100, 60}, {1000, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(RandomStageGoal(c.stage, 17), c.goal) << "stage " << c.stage;
}

class Stages : public GameTest {
protected:
    GameManager* gm = nullptr;
    Stage* stage = nullptr;
    void SetUp() override {
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        GameObject* so = world.CreateGameObject("Stage");
        so->SetTag("Stage");
        stage = so->AddComponent<Stage>();
    }
    // A template with a place of its own, which its copy in the stage has to take over, and the
    // CharacterStats through which a stage holds its rivals.
    GameObject* RivalTemplate(const std::string& name, Vector3 at) {
        GameObject* t = world.CreateTemplate(name);
        t->transform().SetLocalPosition(at);
        t->AddComponent<CharacterStats>();
        return t;
    }
};

TEST_F(Stages, ARandomStageSwapsInTheDrawnRivalsAndTheGoal) {
    GameObject* walker = RivalTemplate("Walker", {1, 0, 2});
    GameObject* tank = RivalTemplate("Tank", {3, 0, 4});
    stage->randomPrefAIs = {walker, tank};
    stage->goalScore = 12;
    std::vector<GameObject*> old;
    for (int i = 0; i < 3; ++i) {
        GameObject* o = world.CreateGameObject("Authored" + std::to_string(i));
        old.push_back(o);
        stage->Ais.emplace_back(o->AddComponent<CharacterStats>());
    }
    // Stage 23 lies past the final stage 17, so Init takes the random path: (23 - 17) / 5 = 1 step
    // above 30 makes the goal 35 in place of the authored 12.
    gm->finalStage = 17;
    gm->lastOpenedStage = 23;
    // The list holds one index into randomPrefAIs for each rival, and an index may repeat: 1, 0, 1
    // gives Tank, Walker, Tank.
    gm->randStageInfo = {5, std::vector<int>{1, 0, 1}};
    stage->Init();

    EXPECT_EQ(stage->goalScore, 35);
    const char* names[] = {"(random)0_Tank", "(random)1_Walker", "(random)2_Tank"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(stage->Ais[i]);
        GameObject& copy = stage->Ais[i]->gameObject();
        EXPECT_EQ(copy.name, names[i]);
        EXPECT_EQ(copy.transform().parent(), &stage->transform());
        EXPECT_FALSE(old[i]->activeSelf()); // hidden, not destroyed
        EXPECT_TRUE(old[i]->alive());
    }
    EXPECT_TRUE(stage->Ais[0]->transform().localPosition() == (Vector3{3, 0, 4}));
}

TEST_F(Stages, AnAuthoredStageKeepsItsRivalsEvenWithAStoredDraw) {
    stage->randomPrefAIs = {RivalTemplate("Walker", {})};
    GameObject* o = world.CreateGameObject("Authored");
    stage->Ais.emplace_back(o->AddComponent<CharacterStats>());
    stage->goalScore = 12;
    gm->lastOpenedStage = 17;
    // Index 0 is valid for the one template, so it is not a broken draw that keeps the authored
    // rival here.
    gm->randStageInfo = {5, std::vector<int>{0, 0, 0}};
    stage->Init();
    EXPECT_EQ(stage->goalScore, 12);
    EXPECT_EQ(&stage->Ais[0]->gameObject(), o);
}

TEST_F(Stages, BrokenDrawsKeepTheAuthoredRivals) {
    // A save edited by hand (or from another version) may name templates that do not exist.
    stage->randomPrefAIs = {RivalTemplate("Walker", {})};
    GameObject* o = world.CreateGameObject("Authored");
    stage->Ais.emplace_back(o->AddComponent<CharacterStats>());
    gm->lastOpenedStage = 30;
    // One round has no rival draw at all; the other has three indices that all fall outside a list
    // of one template.
    for (auto draw : {std::optional<std::vector<int>>{}, std::optional<std::vector<int>>{{7, -1, 3}}}) {
        gm->randStageInfo = {5, draw};
        stage->Init();
        EXPECT_EQ(&stage->Ais[0]->gameObject(), o);
    }
    // Falling back to the authored rivals must not pass silently: the log has to hold an error by
    // now.
    EXPECT_NE(Errors(), "");
}

TEST_F(Stages, DrawsCoverTheirRangesAndRepeat) {
    stage->lowValues = {PoolTag::Item_Low_Pizza};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(stage->RandLow(), PoolTag::Item_Low_Pizza);
    stage->MidValues = {PoolTag::Item_Mid_Cat, PoolTag::Item_Mid_Dog};
    bool cat = false, dog = false;
    for (int i = 0; i < 200; ++i)
        (stage->RandMid() == PoolTag::Item_Mid_Cat ? cat : dog) = true;
    EXPECT_TRUE(cat && dog);

    // Null entries are enough, since only indices are drawn here; four of them make 0 to 3 the
    // valid range.
    stage->randomPrefAIs = {nullptr, nullptr, nullptr, nullptr};
    gm->finalStage = 17;
    bool low = false, high = false;
    // With 17 equally likely stages, the chance that 300 rounds miss a given one is (16/17)^300,
    // about one in 80 million, so both ends can be expected to turn up.
    for (int i = 0; i < 300; ++i) {
        gm->CreateRandomStageInfo();
        int s = gm->randStageInfo.randStageIndex;
        ASSERT_GE(s, 1); // never the main screen's backdrop
        ASSERT_LE(s, 17);
        low |= s == 1;
        high |= s == 17;
        ASSERT_TRUE(gm->randStageInfo.randAiIndex);
        ASSERT_EQ(gm->randStageInfo.randAiIndex->size(), 3u);
        for (int r : *gm->randStageInfo.randAiIndex)
            ASSERT_TRUE(r >= 0 && r < 4);
    }
    EXPECT_TRUE(low && high);
}
