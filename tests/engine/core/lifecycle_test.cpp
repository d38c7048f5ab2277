/*
 * Checks when components get their steps, from Awake to OnDestroy, and how the world counts time
 * and hands out services. Probes write their steps into the fixture's shared journal, and the
 * tests compare it with the expected sequence after a few calls to Step. Adding, enabling and
 * deactivating take effect at once, whereas Start and the updates come from Step, and destruction
 * is completed there.
 */
#include "fixtures.h"

#include <algorithm>

using namespace coretest;

using Lifecycle = WorldTest;

namespace {
// Drops the entries that contain the given text anywhere, label included, and keeps the rest in
// order.
std::vector<std::string> Without(const std::vector<std::string>& j, const std::string& step) {
    std::vector<std::string> out;
    for (auto& s : j)
        if (s.find(step) == std::string::npos) out.push_back(s);
    return out;
}
} // namespace

TEST_F(Lifecycle, StepsRunInOrder) {
    GameObject* o = world.CreateGameObject("O");
    // Must come before the probe is added; on an active object the probe would wake at once and
    // the journal would not be empty.
    o->SetActive(false);
    AddProbe(o, "p");
    EXPECT_TRUE(journal.empty()); // an inactive object's components wait for their first activation
    o->SetActive(true);
    world.Step(0.1f);
    world.Step(0.1f);
    world.Destroy(o);
    EXPECT_EQ(journal.back(), "p.LateUpdate"); // destruction waits for the end of the frame
    // The object being destroyed still gets this frame's Update and LateUpdate, then OnDisable
    // before OnDestroy. That is why the list holds three pairs of updates.
    world.Step(0.1f);
    const std::vector<std::string> want = {"p.Awake",      "p.OnEnable",  "p.Start",      "p.Update",
                                           "p.LateUpdate", "p.Update",    "p.LateUpdate", "p.Update",
                                           "p.LateUpdate", "p.OnDisable", "p.OnDestroy"};
    EXPECT_EQ(journal, want);
}

TEST_F(Lifecycle, EnableDisableAndDeactivation) {
    GameObject* parent = world.CreateGameObject("Parent");
    GameObject* child = world.CreateGameObject("Child", &parent->transform());
    Probe* p = AddProbe(child, "c");
    // Drops what adding the probe already recorded, so the list below begins with Start.
    journal.clear();
    world.Step(0.1f);
    p->SetEnabled(false);
    world.Step(0.1f); // a disabled component gets no steps
    p->SetEnabled(true);
    parent->SetActive(false); // deactivating a parent disables the children's components
    world.Step(0.1f);
    parent->SetActive(true);
    world.Step(0.1f);
    const std::vector<std::string> want = {"c.Start",     "c.Update",   "c.LateUpdate",
                                           "c.OnDisable", "c.OnEnable", "c.OnDisable",
                                           "c.OnEnable",  "c.Update",   "c.LateUpdate"};
    EXPECT_EQ(journal, want);
    // Four frames ran, but the probe was disabled in the second and its parent inactive in the
    // third. Start is not repeated when it comes back.
    EXPECT_EQ(p->updates, 2);
}

TEST_F(Lifecycle, ComponentsAddedDuringAFrameStartInTheNext) {
    struct Spawner : Component {
        Probe* made = nullptr;
        std::vector<std::string>* journal = nullptr;
        void Update() override {
            if (made) return;
            GameObject* o = world().CreateGameObject("Spawned");
            made = o->AddComponent<Probe>();
            made->label = "s";
            // Set only after AddComponent has returned, so steps that run inside that call cannot
            // reach this journal.
            made->journal = journal;
        }
    };
    GameObject* o = world.CreateGameObject("O");
    auto* s = o->AddComponent<Spawner>();
    s->journal = &journal;
    world.Step(0.1f);
    EXPECT_EQ(Without(journal, "Awake"), std::vector<std::string>{}); // no steps yet in the frame it was made
    world.Step(0.1f);
    EXPECT_EQ(Without(journal, "Awake"), (std::vector<std::string>{"s.Start", "s.Update", "s.LateUpdate"}));
}

TEST_F(Lifecycle, FrameTimeIsClampedAndCounted) {
    world.Step(5.0f);
    EXPECT_FLOAT_EQ(world.deltaTime(), 1.0f / 3.0f);
    world.Step(-1.0f);
    EXPECT_FLOAT_EQ(world.deltaTime(), 0.0f);
    world.Step(0.25f);
    // Clamped frames count as frames too. The time adds up the clamped lengths: 1/3 + 0 + 0.25,
    // about 0.583 s.
    EXPECT_EQ(world.frameCount(), 3);
    EXPECT_NEAR(world.time(), 1.0 / 3.0 + 0.25, 1e-6);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    GameObject* o = world.CreateGameObject("O");
    Probe* p = AddProbe(o, "p");
    Ref<Probe> r = p;
    world.Destroy(p);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr); // looks gone at once
    world.Step(0.1f);
    EXPECT_FALSE(r);
    // The step takes the component out of the object's list, while the object itself lives on.
    EXPECT_EQ(o->components().size(), 0u);
    EXPECT_TRUE(o->alive());
}

TEST_F(Lifecycle, OnlyTheStepsATypeHasAreCalledAndLateOnesStillWaitForStart) {
    struct LateOnly : Component {
        std::vector<std::string>* journal = nullptr;
        void LateUpdate() override { journal->push_back("late"); }
    };
    struct StartOnly : Component {
        std::vector<std::string>* journal = nullptr;
        void Start() override { journal->push_back("start"); }
    };
    struct Plain : Component {};
    EXPECT_EQ(Component::FrameStepsOf<Plain>(), Component::kNoSteps);
    // A type with only LateUpdate is entered for the update steps as well, and one with only Start
    // for those alone: Start belongs to the update steps, and late updates have to wait for it.
    EXPECT_EQ(Component::FrameStepsOf<LateOnly>(), Component::kUpdates | Component::kLateUpdates);
    EXPECT_EQ(Component::FrameStepsOf<StartOnly>(), Component::kUpdates);
    EXPECT_EQ(Component::FrameStepsOf<Probe>(), Component::kAllSteps);

    GameObject* o = world.CreateGameObject("O");
    o->AddComponent<LateOnly>()->journal = &journal;
    o->AddComponent<StartOnly>()->journal = &journal;
    Plain* plain = o->AddComponent<Plain>();
    Probe* p = AddProbe(o, "p");
    world.Step(0.1f);
    // Removing components from the middle of the lists keeps the others' steps coming.
    world.Destroy(plain);
    world.Destroy(o->GetComponent<LateOnly>());
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late"),
              1); // a component being destroyed gets no more
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "start"), 1);
    // The probe was added last, behind both removed components, and must still be reached in all
    // three frames.
    EXPECT_EQ(p->updates, 3);
}

// Facilities publish themselves by type: each type keeps the last one set, null once taken away, and
// one type's change leaves the others alone.
TEST_F(Lifecycle, ServicesAreFoundByTypeReplacedAndTakenAway) {
    // Clock and Weather have the same contents, so nothing but the type can tell them apart.
    struct Clock {
        int n = 0;
    };
    struct Weather {
        int n = 0;
    };
    Clock first, second;
    Weather rain;
    EXPECT_EQ(world.service<Clock>(), nullptr);
    world.SetService<Clock>(&first);
    world.SetService<Weather>(&rain);
    EXPECT_EQ(world.service<Clock>(), &first);
    world.SetService<Clock>(&second);
    EXPECT_EQ(world.service<Clock>(), &second);
    EXPECT_EQ(world.service<Weather>(), &rain);
    world.SetService<Clock>(nullptr);
    EXPECT_EQ(world.service<Clock>(), nullptr);
    EXPECT_EQ(world.service<Weather>(), &rain);
    // A type that was taken away can be published again.
    world.SetService<Clock>(&first);
    EXPECT_EQ(world.service<Clock>(), &first);
}
