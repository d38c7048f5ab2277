/*
 * Checks what World::Instantiate does with a tree of objects: references between objects of the
 * tree must lead to their counterparts in the copy, while those leading out of it keep their
 * target. The first test builds its tree by hand, and the second copies a template that the world
 * finds by name in the fixture's content directory. The second also follows the active state,
 * since a copy takes it from its source and wakes only once active.
 */
#include "fixtures.h"

using namespace coretest;

using Copies = WorldTest;

TEST_F(Copies, InternalReferencesPointIntoTheCopyAndOutsideOnesStay) {
    GameObject* outside = world.CreateGameObject("Outside");
    GameObject* root = world.CreateGameObject("Root");
    GameObject* hand = world.CreateGameObject("Hand", &root->transform());
    auto* e = root->AddComponent<Everything>();
    Probe* handProbe = AddProbe(hand, "hand");
    e->target = hand;
    e->probe = handProbe;
    e->points = {outside, root, hand};
    e->count = 5;
    e->slots = {Slot{"a", 1, hand}};

    GameObject* copy = world.Instantiate(*root);
    auto* ce = copy->GetComponent<Everything>();
    GameObject* copyHand =
        copy->transform().Find("Hand") ? &copy->transform().Find("Hand")->gameObject() : nullptr;
    ASSERT_NE(copyHand, nullptr);
    EXPECT_NE(copyHand, hand);
    EXPECT_EQ(ce->count, 5);
    EXPECT_EQ(ce->target.get(), copyHand);
    EXPECT_EQ(ce->probe.get(), copyHand->GetComponent<Probe>());
    // The three points cover each case in turn: an object outside the tree, the copied root
    // itself, and a child of it.
    EXPECT_EQ(ce->points[0].get(), outside);
    EXPECT_EQ(ce->points[1].get(), copy);
    EXPECT_EQ(ce->points[2].get(), copyHand);
    EXPECT_EQ(ce->slots[0].prefab.get(), copyHand);
    EXPECT_EQ(copyHand->GetComponent<Probe>()->label, "hand");
    EXPECT_EQ(copy->name, "Root(Clone)");
    // The original is untouched.
    EXPECT_EQ(e->target.get(), hand);
}

TEST_F(Copies, TemplatesCopyActiveOrInactiveUnderAParent) {
    GameObject* tmpl = world.GetTemplate("Coin");
    ASSERT_NE(tmpl, nullptr) << Errors();
    EXPECT_FALSE(tmpl->activeInHierarchy());
    GameObject* parent = world.CreateGameObject("Pool");

    GameObject* a = world.Instantiate(*tmpl, &parent->transform());
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_TRUE(a->GetComponent<Probe>()->awoken());
    EXPECT_EQ(a->GetComponent<Everything>()->target.get(), &a->transform().GetChild(0)->gameObject());

    // A copy made inactive right away never wakes until it is activated.
    GameObject* b = world.Instantiate(*tmpl, &parent->transform());
    b->SetActive(false);
    // The source is now b, not the template: c takes over its inactive state and so has not woken
    // yet.
    GameObject* c = world.Instantiate(*b, &parent->transform());
    EXPECT_FALSE(c->activeSelf());
    EXPECT_FALSE(c->GetComponent<Probe>()->awoken());
    c->SetActive(true);
    EXPECT_TRUE(c->GetComponent<Probe>()->awoken());

    GameObject* d = world.Instantiate(*tmpl, Vector3{1, 2, 3}, Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(d->transform().position() == (Vector3{1, 2, 3}));
    EXPECT_EQ(d->transform().parent(), nullptr);
    // Both a and d are active copies of the template with the same name; the earlier one is found.
    EXPECT_EQ(world.Find("Coin(Clone)"), a);
}
