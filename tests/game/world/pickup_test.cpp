/*
 * Checks what money, items and docking spots do when a character's collider enters them, how an
 * emptied spot refills, how two trays meet and how a pickup's drawn part turns. Stepping the world
 * fills a spot, and the pickup is then reached through the spot's myObject, which reads as empty
 * once it is taken. Entries into pickups and docking spots are made by calling OnTriggerEnter by
 * hand; the tray test leaves contact to the physics steps.
 */
#include "game/characters/roaming_ai_behaviour.h"
#include "world_fixture.h"

using namespace gametest;

class Pickups : public WorldFixture {
protected:
    // Returns a spot that is still empty: the world has to step once before myObject is set. The
    // tag chooses what it fills with, so MidItem gives the mid item.
    SpawnObject* MakeSpot(const char* tag, Vector3 at) {
        GameObject* o = world.CreateGameObject(std::string("Spot-") + tag);
        o->SetTag(tag);
        o->transform().SetPosition(at);
        return o->AddComponent<SpawnObject>();
    }
};

TEST_F(Pickups, MoneyGoesOnlyToEmptyHandedCharactersAndNeverToPedestrians) {
    SpawnObject* spot = MakeSpot("Money", {0, 0, 0});
    world.Step(1.0f / 60); // spots fill before their first frame
    ASSERT_TRUE(spot->myObject);
    auto* money = spot->myObject->GetComponent<Money>();
    CharacterStats* carrier = MakeCarrier("Carrier", &rivalKind, {});
    carrier->itemStack = 1;
    money->OnTriggerEnter(ColliderOf(carrier));
    EXPECT_EQ(carrier->money, 0);
    CharacterStats* walker = MakeCarrier("Walker", &walkerKind, {});
    // Empty hands this time, so the refusal has to come from what the character is, not from what
    // it carries.
    walker->gameObject().AddComponent<RoamingAiBehaviour>();
    money->OnTriggerEnter(ColliderOf(walker));
    EXPECT_EQ(walker->money, 0);
    EXPECT_TRUE(spot->myObject);

    gm->SetState(GameState::Start); // money is collected in any state
    CharacterStats* empty = MakeCarrier("Empty", &rivalKind, {});
    money->OnTriggerEnter(ColliderOf(empty));
    EXPECT_EQ(empty->money, 15);
    EXPECT_FALSE(spot->myObject);
}

TEST_F(Pickups, ItemsAreRefusedOutsidePlayToTheStunnedAndToThePoor) {
    SpawnObject* spot = MakeSpot("MidItem", {0, 0, 0});
    world.Step(1.0f / 60);
    ASSERT_TRUE(spot->myObject);
    auto* item = spot->myObject->GetComponent<ItemScript>();
    ASSERT_EQ(item->info, &mid);
    CharacterStats* c = MakeCarrier("Rival", &rivalKind, {});
    // The mid item costs 20, so 19 is the highest whole amount that must be refused. The 50 set
    // next covers the price, which leaves first the stun and then the state as the reason.
    c->money = 19;
    item->OnTriggerEnter(ColliderOf(c)); // too poor
    c->money = 50;
    c->isStuned = true;
    item->OnTriggerEnter(ColliderOf(c)); // stunned
    c->isStuned = false;
    gm->SetState(GameState::Start);
    item->OnTriggerEnter(ColliderOf(c)); // not in play
    EXPECT_EQ(c->itemStack, 0);
    EXPECT_TRUE(spot->myObject);
    gm->SetState(GameState::Play);
    item->OnTriggerEnter(ColliderOf(c));
    EXPECT_EQ(c->itemStack, 2);
    EXPECT_EQ(c->money, 30);
    EXPECT_FALSE(spot->myObject);
}

TEST_F(Pickups, AnEmptiedSpotFillsAgainAfterThreeSeconds) {
    SpawnObject* spot = MakeSpot("LowItem", {0, 0, 0});
    world.Step(1.0f / 60);
    spot->SleepObject();
    int filledAt = -1;
    for (int f = 1; f <= 400 && filledAt < 0; ++f) {
        world.Step(1.0f / 60);
        if (spot->myObject) filledAt = f;
    }
    // The first frame whose timer is more than 3 s.
    float t = 0;
    int want = 0;
    // Repeats the float sum instead of writing 180, since adding a rounded 1/60 that many times
    // need not give exactly 3, and the timer has to be past 3.
    while (!(t > 3.0f)) {
        t += 1.0f / 60;
        want++;
    }
    EXPECT_EQ(filledAt, want);
    EXPECT_EQ(spot->myObject->GetComponent<ItemScript>()->info, &low);
}

TEST_F(Pickups, TheDockingSpotTakesOnlyItsOwnTrucksCarriers) {
    TruckScript* mine = MakeTruck("Mine", {0, 0, 0});
    TruckScript* other = MakeTruck("Other", {10, 0, 0});
    CharacterStats* c = MakeCarrier("Rival", &rivalKind, {});
    c->truck = mine;
    c->money = 100;
    gm->ItemCollsion(*c, low);
    auto* otherSpot = other->dokingSpot->GetComponent<DokingSpot>();
    otherSpot->OnTriggerEnter(ColliderOf(c));
    EXPECT_EQ(other->currentScore, 0);
    EXPECT_EQ(c->itemStack, 1);
    auto* mySpot = mine->dokingSpot->GetComponent<DokingSpot>();
    CharacterStats* empty = MakeCarrier("Empty", &rivalKind, {});
    empty->truck = mine;
    mySpot->OnTriggerEnter(ColliderOf(empty)); // nothing to deliver
    mySpot->OnTriggerEnter(ColliderOf(c));
    // Read after both entries, so a score of 3 also shows that the empty-handed visit added
    // nothing. No frame has passed: the credit comes at once.
    EXPECT_EQ(mine->currentScore, low.itemScore);
    EXPECT_EQ(c->itemStack, 0);
}

TEST_F(Pickups, TwoTouchingTraysReportOneEncounter) {
    CharacterStats* a = MakeCarrier("A", &rivalKind, {0, 0, 0});
    CharacterStats* b = MakeCarrier("B", &rivalKind, {0, 0, 3});
    a->itemStack = 2;
    b->itemStack = 2; // equal stacks: every decision logs one line and changes nothing
    for (int f = 0; f < 5; ++f)
        world.Step(1.0f / 60);
    // Each tray is 0.8 deep and centred 0.5 ahead of its character. Tray a covers z from 0.1 to
    // 0.9, and this move takes tray b from 3.1 to 3.9 down to 0.5 to 1.3.
    b->transform().SetPosition({0, 0, 0.4f}); // the trays overlap now
    for (int f = 0; f < 5; ++f)
        world.Step(1.0f / 60);
    int decisions = 0;
    for (auto& l : lines)
        decisions += l.second == "같아서 아무일도 일어나지 않아요";
    // Two trays share the contact and it lasts for several frames, so a count of 1 rules out both
    // a report from each side and a repeat per frame.
    EXPECT_EQ(decisions, 1);
}

TEST_F(Pickups, MoneyAndItemsTurnWhatIsDrawnAboutTheirOwnUpAndKeepTheirTriggerStill) {
    // A pickup standing tilted, with a drawn part off its axis: after one second at 90 degrees a second
    // the part has gone a quarter turn round the pickup's up axis, at the same height and distance from
    // it; the pickup's own object (its trigger) has not moved, nor have an item's sparkles.
    struct Case {
        const char* what;
        bool item;
    };
    for (const Case c : {Case{"money", false}, Case{"an item with sparkles", true}}) {
        SCOPED_TRACE(c.what);
        GameObject* pickup = world.CreateGameObject("Pickup");
        pickup->transform().SetPositionAndRotation({1, 0.5f, 2}, Quaternion::Euler(20, 0, 10));
        GameObject* part = world.CreateGameObject("Drawn", &pickup->transform());
        part->transform().SetLocalPosition({0.5f, 0.3f, 0});
        GameObject* sparkles = nullptr;
        if (c.item) {
            sparkles = world.CreateGameObject("Sparkles", &pickup->transform());
            sparkles->SetTag("ParentParticle");
            sparkles->transform().SetLocalPosition({0, 1, 0.2f});
            pickup->AddComponent<ItemScript>()->info = &low;
        } else {
            // Money gets its rate here, while the item is left at its own, which must also come to
            // 90 degrees a second.
            pickup->AddComponent<Money>()->rotToSec = 90;
        }
        const Vector3 pickupAt = pickup->transform().position();
        const Quaternion pickupTurn = pickup->transform().rotation();
        const Vector3 partFrom = part->transform().localPosition();
        const Quaternion partTurn = part->transform().rotation();
        const Vector3 sparklesAt = sparkles ? sparkles->transform().position() : Vector3{};
        Frames(60);
        EXPECT_LT(Vector3::Distance(pickup->transform().position(), pickupAt), 1e-5f);
        EXPECT_LT(Quaternion::Angle(pickup->transform().rotation(), pickupTurn), 0.01f);
        const Vector3 partTo = part->transform().localPosition();
        EXPECT_NEAR(partTo.y, partFrom.y, 1e-4f) << "off the pickup's up axis";
        // Dot product across the axis: (0.5, 0) after a quarter turn is (0, 0.5) or (0, -0.5), and
        // either gives 0.
        EXPECT_NEAR(partTo.x * partFrom.x + partTo.z * partFrom.z, 0, 1e-3f) << "not a quarter turn";
        EXPECT_NEAR(partTo.magnitude(), partFrom.magnitude(), 1e-4f);
        EXPECT_NEAR(Quaternion::Angle(part->transform().rotation(), partTurn), 90, 0.1f);
        EXPECT_LT(Vector3::Angle(part->transform().up(), pickup->transform().up()), 0.05f);
        if (sparkles) {
            EXPECT_LT(Vector3::Distance(sparkles->transform().position(), sparklesAt), 1e-5f);
            // The parent is tilted, so identity in the world means that the sparkles do not take
            // on its tilt.
            EXPECT_LT(Quaternion::Angle(sparkles->transform().rotation(), Quaternion::identity()), 0.01f)
                << "the sparkles rise straight";
        }
        world.Destroy(pickup);
        Frames(1);
    }
}
