#include "world_fixture.h"

using namespace gametest;

using Stacks = WorldFixture;

TEST_F(Stacks, ALowAMidAndAHighItemMakeSixAndThreeBoxesInOneColumn) {
    CharacterStats* p = MakeCarrier("Player", &playerKind, {0, 0, 0});
    p->money = 100;
    for (const ItemInfo* i : {&low, &mid, &high})
        ASSERT_TRUE(gm->ItemCollsion(*p, *i));
    EXPECT_EQ(p->itemStack, 6);
    EXPECT_EQ(p->score, 21);
    EXPECT_EQ(p->money, 30);
    LiftLoad* lift = Lift(p);
    ASSERT_EQ(lift->purchaseds.size(), 3u);
    // The first box stands on the tray's collider, each next one on the one below, with no gap.
    Bounds tray = lift->GetComponent<Collider>()->bounds();
    float expectBottom = tray.max().y;
    const float sizes[] = {0.5f, 0.7f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        GameObject* box = lift->purchaseds[i].get();
        EXPECT_NEAR(box->transform().position().y, expectBottom, 1e-4f) << i;
        EXPECT_NEAR(box->transform().position().x, tray.center.x, 1e-4f);
        EXPECT_NEAR(box->transform().position().z, tray.center.z, 1e-4f);
        EXPECT_EQ(box->GetComponent<Box>()->itemInfo, i == 0 ? &low : i == 1 ? &mid : &high);
        EXPECT_EQ(box->transform().parent(), &lift->transform());
        expectBottom += sizes[i];
    }
}

TEST_F(Stacks, LoadingUpCreditsAtOnceThenMovesTheBoxesOverTwoSeconds) {
    struct Case {
        int boxes;
        std::vector<int> arrivalFrames; // at 60 frames a second, counted from the docking
    };
    const Case cases[] = {{3, {0, 60, 120}}, {5, {0, 30, 60, 90, 120}}, {1, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        CharacterStats* p = MakeCarrier("Rival", &rivalKind, {0, 0, 0});
        TruckScript* truck = MakeTruck("Truck", {10, 0, 0});
        p->truck = truck;
        p->money = 1000;
        for (int i = 0; i < c.boxes; ++i)
            gm->ItemCollsion(*p, low);
        int carried = p->score;
        p->LoadUp();
        EXPECT_EQ(truck->currentScore, carried); // credited before any box has moved
        EXPECT_EQ(p->itemStack, 0);
        EXPECT_EQ(p->score, 0);
        std::vector<int> arrivals;
        int seen = TruckBoxes(truck);
        if (seen) arrivals.push_back(0);
        for (int f = 1; f <= 200; ++f) {
            world.Step(1.0f / 60);
            int n = TruckBoxes(truck);
            for (; seen < n; ++seen)
                arrivals.push_back(f);
        }
        // Boxes leave at the start of the routine (frame 0) and then every 2/(n-1) seconds.
        EXPECT_EQ(arrivals, c.arrivalFrames);
        EXPECT_TRUE(Lift(p)->purchaseds.empty());
        world.Destroy(&p->gameObject());
        world.Destroy(&truck->gameObject());
        world.FlushDestroyed();
    }
}

TEST_F(Stacks, ABoxBoughtDuringTheLoadUpGoesWhereItsScoreGoes) {
    // A carrier walks into its truck's bay and straight out again through a cake (mid) while its boxes
    // are being unloaded; once the unloading is over it walks through money.
    struct Case {
        int lows;                   // low boxes carried into the bay
        int truckBoxes, truckScore; // once everything has settled
        int stack, score;           // left on the carrier
        int money;                  // picked up on the way out (only with empty hands)
    };
    const Case cases[] = {
        // The cake's box joins the unloading column: it goes into the truck, and its score with it.
        {2, 3, 2 * 3 + 6, 0, 0, 15},
        // One box leaves at once and the unloading is over: the cake stays on the carrier, score and all.
        {1, 1, 3, 2, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lows);
        TruckScript* truck = MakeTruck("Truck", {10, 0, 0}); // its bay is at (10, 0, 4)
        GameObject* cake = world.CreateGameObject("Cake");
        cake->SetTag("MidItem");
        cake->transform().SetPosition({10, 0, 11});
        cake->AddComponent<SpawnObject>();
        GameObject* bill = world.CreateGameObject("Bill");
        bill->SetTag("Money");
        bill->transform().SetPosition({10, 0, 14});
        bill->AddComponent<SpawnObject>();
        CharacterStats* p = MakeCarrier("Rival", &rivalKind, {10, 0, 8});
        p->truck = truck;
        p->money = 100;
        for (int i = 0; i < c.lows; ++i)
            ASSERT_TRUE(gm->ItemCollsion(*p, low));
        const int paid = 100 - c.lows * low.price - mid.price;
        // Walking at 6 units a second, a frame at a time.
        auto walkTo = [&](Vector3 to) {
            while (Vector3::Distance(p->transform().position(), to) > 0.05f) {
                Vector3 at = p->transform().position();
                p->transform().SetPosition(at + (to - at).normalized() *
                                                    std::min(0.1f, Vector3::Distance(at, to)));
                world.Step(1.0f / 60);
            }
        };
        walkTo({10, 0, 4});
        ASSERT_EQ(truck->currentScore, c.lows * low.itemScore) << "the bay never started the load-up";
        walkTo({10, 0, 11});
        ASSERT_EQ(p->money, paid) << "it never bought the cake";
        walkTo({10, 0, 12.5f});
        for (int f = 0; f < 300; ++f)
            world.Step(1.0f / 60);
        walkTo({10, 0, 16});
        EXPECT_EQ(TruckBoxes(truck), c.truckBoxes);
        EXPECT_EQ(truck->currentScore, c.truckScore);
        EXPECT_EQ(p->itemStack, c.stack);
        EXPECT_EQ(p->score, c.score);
        EXPECT_EQ(static_cast<int>(Lift(p)->purchaseds.size()), c.stack ? 1 : 0);
        EXPECT_EQ(p->money, paid + c.money);
        for (GameObject* o : {&p->gameObject(), &truck->gameObject(), cake, bill})
            world.Destroy(o);
        world.FlushDestroyed();
    }
}

TEST_F(Stacks, ScatteredBoxesFlyAlongTheTurnedPushAndTurnIntoItemsFiveSecondsLater) {
    GameObject* spot = world.CreateGameObject("Loose");
    spot->SetTag("itemspot");
    CharacterStats* p = MakeCarrier("Rival", &rivalKind, {0, 0, 0});
    p->money = 1000;
    for (int i = 0; i < 3; ++i)
        gm->ItemCollsion(*p, low);
    std::vector<Ref<GameObject>> boxes(Lift(p)->purchaseds.begin(), Lift(p)->purchaseds.end());
    const Vector3 push{0, 0, 1};
    p->DropItem(push);
    EXPECT_TRUE(p->isStuned);
    EXPECT_EQ(p->itemStack, 0);
    EXPECT_EQ(p->money, 970); // a drop leaves the money alone
    EXPECT_TRUE(Lift(p)->purchaseds.empty());
    // (0, 0, 1) turned by 90 about z stays (0, 0, 1); the boxes fly within 30 degrees either side of it.
    for (auto& b : boxes) {
        EXPECT_EQ(b->transform().parent(), nullptr);
        Vector3 v = b->GetComponent<Rigidbody>()->velocity();
        ASSERT_GT(v.magnitude(), 1.0f);
        EXPECT_NEAR(v.y, 0.0f, 1e-3f);
        EXPECT_LE(Vector3::Angle(v, push), 30.0f + 1e-3f);
    }
    // The character faces the side the push came from.
    EXPECT_TRUE(p->transform().forward() == (-push));

    // The first frame whose timer (frame times summed in float) is more than 5 s.
    float t = 0;
    int want = 0;
    while (!(t > 5.0f)) {
        t += 1.0f / 60;
        want++;
    }
    for (int f = 0; f < want - 1; ++f)
        world.Step(1.0f / 60);
    EXPECT_EQ(spot->transform().childCount(), 0);
    world.Step(1.0f / 60);
    EXPECT_EQ(spot->transform().childCount(), 3);
    for (Transform* item : spot->transform().children())
        EXPECT_EQ(item->gameObject().GetComponent<ItemScript>()->info, &low);
}

TEST_F(Stacks, BoxesOfAPushAlongXFlyStraightUp) {
    // The turning convention maps a push (x, 0, z) to (0, x, z): along x that is straight up.
    CharacterStats* p = MakeCarrier("Rival", &rivalKind, {0, 0, 0});
    p->money = 100;
    gm->ItemCollsion(*p, low);
    Ref<GameObject> box = Lift(p)->purchaseds[0];
    p->DropItem({1, 0, 0});
    Vector3 v = box->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.normalized().y, 1.0f, 1e-3f);
}
