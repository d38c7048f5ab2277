/*
 * Checks parent and child transforms, component and world lookups, weak references and pose stamps
 * through the fixture's world. The tests build their own objects, change them and compare the
 * answers with values worked out by hand; the last one recomputes the world pose from local values
 * instead. Changes to transforms and active flags are expected to show at once, while destruction
 * needs a world step to complete. Several tests carry state from one check to the next, so the
 * order of their statements matters.
 */
#include "fixtures.h"

using namespace coretest;

namespace {
// Compares axis by axis without stopping at the first miss, so a failure shows which axes are off.
// The tolerance is absolute and does not grow with the size of the values.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

using Hierarchy = WorldTest;

TEST_F(Hierarchy, WorldPoseThroughParents) {
    GameObject* a = world.CreateGameObject("A");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    a->transform().SetLocalScale({2, 2, 2});
    GameObject* b = world.CreateGameObject("B", &a->transform());
    b->transform().SetLocalPosition({0, 0, 1});
    // Turned by 90 about y, (0, 0, 1) scaled by 2 becomes (2, 0, 0).
    ExpectNear(b->transform().position(), {12, 0, 0});
    // Directions take the parent's turn but not its scale: forward stays one unit long although
    // the parent is scaled by 2.
    ExpectNear(b->transform().forward(), {1, 0, 0});
    // Setting a world position has to be undone through the parent: (10, 4, 0) less (10, 0, 0) is
    // (0, 4, 0), the turn about y leaves it alone, and dividing by the scale of 2 gives (0, 2, 0).
    b->transform().SetPosition({10, 4, 0});
    ExpectNear(b->transform().localPosition(), {0, 2, 0});
    ExpectNear(a->transform().InverseTransformPoint(b->transform().position()), {0, 2, 0});
}

TEST_F(Hierarchy, ReparentKeepsWorldPoseOrLocalValues) {
    GameObject* p = world.CreateGameObject("P");
    p->transform().SetPosition({5, 1, 0});
    p->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    GameObject* c = world.CreateGameObject("C");
    c->transform().SetPosition({1, 0, 1});

    // With true the world pose is kept, so the local values must be worked out anew under a parent
    // that is both moved and turned.
    c->transform().SetParent(&p->transform(), true);
    ExpectNear(c->transform().position(), {1, 0, 1});
    EXPECT_EQ(c->transform().parent(), &p->transform());

    c->transform().SetParent(nullptr, true);
    ExpectNear(c->transform().position(), {1, 0, 1});

    // With false the local numbers stay and the world pose moves. Detached, the child had (1, 0,
    // 1) as its local position; turned by 180 about y that is (-1, 0, -1), and adding (5, 1, 0)
    // gives (4, 1, -1).
    c->transform().SetParent(&p->transform(), false);
    ExpectNear(c->transform().localPosition(), {1, 0, 1});
    ExpectNear(c->transform().position(), {4, 1, -1});

    // A transform cannot go below itself.
    p->transform().SetParent(&c->transform());
    // The child still hangs below P from the call above, so accepting P as its child would close a
    // loop and a walk up the parents would not end. The request is dropped and P stays at the top.
    EXPECT_EQ(p->transform().parent(), nullptr);
}

TEST_F(Hierarchy, ComponentLookupsFollowHierarchyOrder) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* first = world.CreateGameObject("First", &root->transform());
    // Deep lies one level lower than Second but in the earlier branch, so a breadth-first search
    // would meet Second's probe first and fail the check below.
    GameObject* deep = world.CreateGameObject("Deep", &first->transform());
    GameObject* second = world.CreateGameObject("Second", &root->transform());
    Probe* pDeep = AddProbe(deep, "deep");
    Probe* pSecond = AddProbe(second, "second");

    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pDeep); // depth first, in child order
    // The default lookup passes over inactive objects; the variants called with true still count
    // them.
    deep->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), pSecond);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), pDeep);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);

    Probe* pRoot = AddProbe(root, "root");
    EXPECT_EQ(second->GetComponentInParent<Probe>(), pSecond); // self first
    // First has no probe of its own, so the search goes on up to Root.
    EXPECT_EQ(first->GetComponentInParent<Probe>(), pRoot);
    EXPECT_EQ(root->GetComponent<Everything>(), nullptr);

    // A base type finds derived components; a final type only itself.
    auto* run = first->AddComponent<Runner>();
    EXPECT_EQ(first->GetComponent<Walker>(), run);
    EXPECT_EQ(first->GetComponent<Runner>(), run);
    auto* walk = second->AddComponent<Walker>();
    EXPECT_EQ(second->GetComponent<Walker>(), walk);
    EXPECT_EQ(second->GetComponent<Runner>(), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Runner>(), std::vector<Runner*>{run});
}

TEST_F(Hierarchy, WorldLookupsSeeActiveObjectsByNameTagAndType) {
    GameObject* a = world.CreateGameObject("Shop");
    GameObject* b = world.CreateGameObject("Door", &a->transform());
    // Shares its name and tag with the first Shop, so the checks can tell which of the two a
    // lookup picks before and after the first is deactivated.
    GameObject* c = world.CreateGameObject("Shop");
    a->SetTag("Money");
    c->SetTag("Money");
    AddProbe(b, "b");

    EXPECT_EQ(world.Find("Shop"), a);
    // A slash leads from a parent to its child by name, and a path whose last part is not found
    // gives null rather than the parent.
    EXPECT_EQ(world.Find("Shop/Door"), b);
    EXPECT_EQ(world.Find("Shop/Nothing"), nullptr);
    EXPECT_EQ(world.FindGameObjectsWithTag("Money").size(), 2u);
    a->SetActive(false);
    EXPECT_EQ(world.Find("Shop"), c);
    // Door was not switched off itself; its inactive parent is enough to hide it from the lookup.
    EXPECT_EQ(world.Find("Door"), nullptr);
    EXPECT_EQ(world.FindGameObjectsWithTag("Money").size(), 1u);
    EXPECT_EQ(world.FindWithTag("Money"), c);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(world.CountObjectsOfType<Probe>(true), 1);
}

TEST_F(Hierarchy, InstanceIdsAreUniqueAndReferencesReadNullAfterDestroy) {
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B");
    Probe* p = AddProbe(a, "p");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // Objects and components must not share an id either.
    EXPECT_NE(a->GetInstanceID(), p->GetInstanceID());

    Ref<GameObject> ra = a;
    Ref<Probe> rp = p;
    world.Destroy(a);
    EXPECT_TRUE(ra); // still there until the end of the frame
    EXPECT_TRUE(a->destroying());
    // The step completes the destruction. Afterwards only the references are asked, and the
    // component's reads null along with its object's. The raw pointers are not followed any more.
    world.Step(0.016f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    EXPECT_EQ(world.Find("A"), nullptr);
}

TEST_F(Hierarchy, PoseStampsGrowWithEveryChangeAboveAndOnReparenting) {
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B");
    GameObject* child = world.CreateGameObject("Child", &a->transform());
    Transform& t = child->transform();
    uint64_t last = t.poseStamp();
    // Tells whether the stamp rose since the previous call and remembers the new one, so each
    // check covers just the changes made after the check before it.
    auto grew = [&] {
        uint64_t now = t.poseStamp();
        bool g = now > last;
        last = now;
        return g;
    };
    EXPECT_FALSE(grew()); // nothing happened
    (void)t.position();
    (void)t.rotation();
    EXPECT_FALSE(grew()); // reading is not a change
    a->transform().SetPosition({1, 2, 3});
    EXPECT_TRUE(grew());
    b->transform().SetLocalScale({2, 2, 2});
    EXPECT_FALSE(grew()); // someone else's change
    t.SetParent(&b->transform(), false);
    EXPECT_TRUE(grew());
    // The same object's change was ignored a moment ago; now that it is the parent, its turn must
    // raise the child's stamp.
    b->transform().Rotate({0, 90, 0});
    EXPECT_TRUE(grew());
    t.SetLocalRotation(Quaternion::Euler(0, 10, 0));
    EXPECT_TRUE(grew());
    t.SetLocalPositionAndRotation({1, 0, 0}, Quaternion::Euler(0, 20, 0));
    EXPECT_TRUE(grew());
}

// World values are kept between reads; every kind of change at or above the transform must be seen by
// the next read, which gives what composing the parents afresh gives.
TEST_F(Hierarchy, WorldValuesReadAfterAnyChangeAboveMatchAFreshComposition) {
    GameObject* top = world.CreateGameObject("Top");
    GameObject* mid = world.CreateGameObject("Mid", &top->transform());
    GameObject* other = world.CreateGameObject("Other");
    GameObject* leaf = world.CreateGameObject("Leaf", &mid->transform());
    leaf->transform().SetLocalPosition({0, 0, 1});
    Transform& t = leaf->transform();
    // Composes the world pose from local values alone, so it does not lean on the kept world
    // values under test. Going up from the leaf, each parent scales, turns and then shifts the
    // point. After the first change, (0, 0, 1) passes the middle untouched and becomes (3, 0, 1)
    // at the top.
    auto fresh = [&](Vector3& p, Quaternion& r, Vector3& s) {
        p = t.localPosition();
        r = t.localRotation();
        s = t.localScale();
        for (Transform* up = t.parent(); up; up = up->parent()) {
            p = up->localPosition() + up->localRotation() * Vector3::Scale(up->localScale(), p);
            r = up->localRotation() * r;
            s = Vector3::Scale(up->localScale(), s);
        }
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes run in this order on one tree and add up: the other parent can affect the leaf
    // only after the middle has gone under it.
    const Case cases[] = {
        {"the top moves",
         [&] {
             top->transform().SetPosition({3, 0, 0});
         }},
        {"the top turns", [&] { top->transform().SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"the middle grows",
         [&] {
             mid->transform().SetLocalScale({2, 2, 2});
         }},
        {"the middle turns",
         [&] {
             mid->transform().Rotate({30, 0, 0});
         }},
        {"the leaf moves",
         [&] {
             t.SetLocalPosition({1, 2, 0});
         }},
        {"the leaf turns", [&] { t.SetLocalRotation(Quaternion::Euler(0, 0, 45)); }},
        {"the middle goes under another parent",
         [&] {
             other->transform().SetPosition({0, 5, 0});
             mid->transform().SetParent(&other->transform(), false);
         }},
        {"the other parent moves",
         [&] {
             // The scales multiply per axis: (1, 3, 1) over the middle's (2, 2, 2) makes the
             // leaf's world scale (2, 6, 2).
             other->transform().SetLocalScale({1, 3, 1});
         }},
        {"the leaf goes to the top", [&] { t.SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)t.position(); // kept before the change
        (void)t.rotation();
        (void)t.lossyScale();
        c.change();
        Vector3 p, s;
        Quaternion r;
        fresh(p, r, s);
        ExpectNear(t.position(), p);
        ExpectNear(t.lossyScale(), s);
        // Comparing two turned axes settles the rotation without comparing quaternion parts, which
        // may differ in sign for the same turn.
        ExpectNear(t.forward(), r.normalized() * Vector3::forward());
        ExpectNear(t.up(), r.normalized() * Vector3::up());
    }
}
