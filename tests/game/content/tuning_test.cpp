// The content's tuning in a small town: money and shops around a square, the rival's truck at one end.
#include "content_fixture.h"

#include <algorithm>

using namespace gametest;

class Town : public ContentFixture {
protected:
    // The pool hands out the content's own money, items and boxes.
    void ConfigureTemplates() override {
        for (int t = 0; t < kPoolTagCount; ++t) {
            GameObject* real = world.GetTemplate(std::string("pool/") + PoolTagName(static_cast<PoolTag>(t)));
            ASSERT_TRUE(real) << Errors();
            templates[t] = real;
        }
    }
    void SetUp() override {
        ContentFixture::SetUp();
        GameObject* none = world.CreateGameObject("NoMoney");
        none->SetTag("NoMoney");
        GameObject* loose = world.CreateGameObject("Items");
        loose->SetTag("itemspot");
        // Eight money spots on a ring of radius 9, three shops of each class on a ring of radius 13.
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * 0.785398f;
            stage->moneys.push_back(Spot("Money", {9 * std::cos(a), 0, 9 * std::sin(a)}));
        }
        const char* classes[] = {"LowItem", "MidItem", "HighItem"};
        for (int i = 0; i < 9; ++i) {
            float a = 0.35f + static_cast<float>(i) * 0.698132f;
            GameObject* s = Spot(classes[i % 3], {13 * std::cos(a), 0, 13 * std::sin(a)});
            (i % 3 == 0 ? stage->LowItems : i % 3 == 1 ? stage->MidItems : stage->HighItems).push_back(s);
        }
        stage->lowValues = {PoolTag::Item_Low_Donut, PoolTag::Item_Low_Pizza};
        stage->MidValues = {PoolTag::Item_Mid_Dog, PoolTag::Item_Mid_Cake};
        stage->HighValues = {PoolTag::Item_High_Ring, PoolTag::Item_High_Guitar};
    }
    GameObject* Spot(const char* tag, Vector3 at) {
        GameObject* o = world.CreateGameObject(std::string(tag) + "Spot");
        o->SetTag(tag);
        o->transform().SetPosition(at);
        o->AddComponent<SpawnObject>();
        return o;
    }
};

TEST_F(Town, ARivalOfTheDeliveringKindDeliversEveryTwentyToFortySeconds) {
    TruckScript* truck = Truck({0, 0, -14});
    ASSERT_TRUE(truck);
    AiBehaviour* ai = Rival("Ai", {0, 0, 0}, truck);
    ASSERT_TRUE(ai);
    std::vector<float> deliveries;
    int last = 0;
    // Half an hour of play: the money search picks at random, so single rounds vary (from under 20 to
    // about 60 seconds) and the median of a few rounds depends on the draws; some fifty rounds show the
    // usual one.
    for (int f = 0; f < 60 * 60 * 30; ++f) {
        world.Step(kDt);
        if (truck->currentScore != last) {
            last = truck->currentScore;
            deliveries.push_back(static_cast<float>(f) * kDt);
        }
    }
    ASSERT_GE(deliveries.size(), 30u) << "deliveries at " << ::testing::PrintToString(deliveries);
    // The usual round is 20 to 40 seconds, and no round stalls.
    std::vector<float> gaps;
    for (size_t i = 1; i < deliveries.size(); ++i)
        gaps.push_back(deliveries[i] - deliveries[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const float median = gaps[gaps.size() / 2];
    EXPECT_GE(median, 20.0f) << ::testing::PrintToString(deliveries);
    EXPECT_LE(median, 40.0f) << ::testing::PrintToString(deliveries);
    EXPECT_LE(gaps.back(), 75.0f) << ::testing::PrintToString(deliveries);
}

TEST_F(Town, TheHunterHuntsTheDeliveringRivalDown) {
    TruckScript* mine = Truck({-8, 0, -14});
    TruckScript* theirs = Truck({8, 0, -14});
    ASSERT_TRUE(mine && theirs);
    AiBehaviour* rival = Rival("Ai", {0, 0, 0}, theirs);
    stage->Ais = {rival->stats.get()};
    AiBehaviour* hunter = Rival("Ai_Tank", {0, 0, 0}, mine);
    ASSERT_TRUE(rival && hunter);
    stage->Ais.push_back(hunter->stats.get());
    hunter->Init(); // now it knows the other rival
    bool chased = false, crushed = false;
    for (int f = 0; f < 60 * 240 && !crushed; ++f) { // the delivering rival is slow to load up
        world.Step(kDt);
        chased = chased || hunter->State() == AIState::GoCrush;
        crushed = chased && rival->State() == AIState::Stuned;
    }
    EXPECT_TRUE(chased) << "the hunter never went after a lighter carrier";
    EXPECT_TRUE(crushed) << "the hunter never caught it";
}

TEST_F(Town, PedestriansWanderFromSpotToSpot) {
    GameObject* zone = world.CreateGameObject("Corner");
    zone->transform().SetPosition({-4, 0, 4});
    auto* spawner = world.CreateGameObject("Pedestrians")->AddComponent<SpawnRoamingAI>();
    spawner->maxNum = 3;
    spawner->delay = 1;
    spawner->aiSpawnZone = {zone};
    spawner->parent = &spawner->gameObject();
    Run(4.0f);
    std::vector<RoamingAiBehaviour*> walkers = world.FindObjectsOfType<RoamingAiBehaviour>();
    ASSERT_EQ(walkers.size(), 3u);
    // Over half a minute each walks off from where it appeared, strolling between the spots.
    std::vector<Vector3> from;
    std::vector<float> reach(walkers.size(), 0);
    for (auto* w : walkers)
        from.push_back(w->transform().position());
    float walked = 0;
    Vector3 last = walkers[0]->transform().position();
    for (int f = 0; f < 60 * 30; ++f) {
        world.Step(kDt);
        for (size_t i = 0; i < walkers.size(); ++i)
            reach[i] = std::max(reach[i], Vector3::Distance(walkers[i]->transform().position(), from[i]));
        walked += Vector3::Distance(walkers[0]->transform().position(), last);
        last = walkers[0]->transform().position();
    }
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_GT(reach[i], 4.0f) << "pedestrian " << i << " stayed put";
    EXPECT_GT(walked, 15.0f);                                    // on the move most of the time...
    EXPECT_LT(walked, 30 * walkers[0]->stats->stats->speed + 1); // ...at its own pace
}
