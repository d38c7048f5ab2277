#include "fixtures.h"

using namespace coretest;

namespace {
struct Ticker : Component {
    std::vector<long long> marks;
    bool gate = false;
    RoutineHandle handle;

    Routine WaitHalf() {
        co_await Seconds(0.5f);
        marks.push_back(world().frameCount());
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            marks.push_back(world().frameCount());
            co_await NextFrame();
        }
    }
    Routine Gated() {
        co_await Until([this] { return gate; });
        marks.push_back(world().frameCount());
    }
    Routine Inner() {
        marks.push_back(100 + world().frameCount());
        co_await NextFrame();
        marks.push_back(200 + world().frameCount());
    }
    Routine Outer() {
        co_await Inner();
        marks.push_back(300 + world().frameCount());
        co_await Inner();
        marks.push_back(400 + world().frameCount());
    }
    Routine Forever() {
        for (;;) {
            marks.push_back(world().frameCount());
            co_await NextFrame();
        }
    }
    Routine SelfDeactivating() {
        co_await NextFrame();
        gameObject().SetActive(false); // stops this very routine
        marks.push_back(-1);           // still runs: the routine ends at its next wait
        co_await NextFrame();
        marks.push_back(-2);
    }
};

constexpr float kDt = 1.0f / 60.0f;
} // namespace

class Routines : public WorldTest {
protected:
    Ticker* r = nullptr;
    void SetUp() override { r = world.CreateGameObject("R")->AddComponent<Ticker>(); }
};

TEST_F(Routines, HalfASecondAtSixtyFramesResumesOnFrameThirty) {
    // Started between frames (time 0): frame 30 is the first whose time reaches 0.5 s.
    r->StartCoroutine(r->WaitHalf());
    for (int i = 0; i < 40; ++i)
        world.Step(kDt);
    EXPECT_EQ(r->marks, std::vector<long long>{30});

    // Started inside frame 40: resumes at frame 70.
    r->marks.clear();
    struct Starter : Component {
        Ticker* r;
        bool done = false;
        void Update() override {
            if (!done && world().frameCount() == 41) {
                done = true;
                r->StartCoroutine(r->WaitHalf());
            }
        }
    };
    auto* s = world.CreateGameObject("S")->AddComponent<Starter>();
    s->r = r;
    for (int i = 0; i < 40; ++i)
        world.Step(kDt);
    EXPECT_EQ(r->marks, std::vector<long long>{71});
}

TEST_F(Routines, HeldTimeStandsStillForSecondsButNotForFramesOrConditions) {
    bool held = false;
    const int hold = world.AddTimeHold([&held] { return held; });
    r->StartCoroutine(r->WaitHalf());
    for (int i = 0; i < 10; ++i)
        world.Step(kDt);
    held = true;
    r->StartCoroutine(r->Gated());
    const double before = world.time();
    for (int i = 0; i < 120; ++i) // two seconds under the hold
        world.Step(kDt);
    EXPECT_TRUE(world.timeHeld());
    EXPECT_EQ(world.deltaTime(), 0.0f);
    EXPECT_EQ(world.time(), before);
    EXPECT_FLOAT_EQ(world.unscaledDeltaTime(), kDt);
    EXPECT_NEAR(world.unscaledTime(), 130 * kDt, 1e-4);
    EXPECT_EQ(world.frameCount(), 130);
    EXPECT_TRUE(r->marks.empty()); // the half second has not passed
    r->gate = true;                // a condition is still tested every frame
    world.Step(kDt);
    EXPECT_EQ(r->marks, std::vector<long long>{131});
    // Released: the wait goes on from where it stood, 20 frames short of its half second.
    held = false;
    r->marks.clear();
    for (int i = 0; i < 30; ++i)
        world.Step(kDt);
    EXPECT_EQ(r->marks, std::vector<long long>{151});
    // A hold that was removed holds nothing.
    held = true;
    world.RemoveTimeHold(hold);
    world.Step(kDt);
    EXPECT_FALSE(world.timeHeld());
    EXPECT_FLOAT_EQ(world.deltaTime(), kDt);
}

TEST_F(Routines, NextFrameUntilAndNesting) {
    r->StartCoroutine(r->Frames(3)); // runs at once up to its first wait
    EXPECT_EQ(r->marks, std::vector<long long>{0});
    world.Step(kDt);
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(r->marks, (std::vector<long long>{0, 1, 2}));

    r->marks.clear();
    r->gate = true; // already true: still tested first in the next frame
    r->StartCoroutine(r->Gated());
    EXPECT_TRUE(r->marks.empty());
    world.Step(kDt);
    EXPECT_EQ(r->marks, std::vector<long long>{4});

    r->marks.clear();
    r->StartCoroutine(r->Outer());
    for (int i = 0; i < 3; ++i)
        world.Step(kDt);
    EXPECT_EQ(r->marks, (std::vector<long long>{104, 205, 305, 105, 206, 406}));
}

TEST_F(Routines, HandlesStopAndDeactivationOrDestructionEndsRoutines) {
    RoutineHandle h = r->StartCoroutine(r->Forever());
    EXPECT_TRUE(h.running());
    world.Step(kDt);
    h.Stop();
    EXPECT_FALSE(h.running());
    world.Step(kDt);
    EXPECT_EQ(r->marks.size(), 2u);

    r->marks.clear();
    h = r->StartCoroutine(r->Forever());
    r->gameObject().SetActive(false);
    EXPECT_FALSE(h.running());
    r->gameObject().SetActive(true); // reactivation does not bring it back
    world.Step(kDt);
    EXPECT_EQ(r->marks.size(), 1u);

    // Starting on an inactive object does nothing but warn.
    r->gameObject().SetActive(false);
    EXPECT_FALSE(r->StartCoroutine(r->Forever()).running());
    EXPECT_EQ(logs.back().level, LogLevel::Warning);
    r->gameObject().SetActive(true);

    r->marks.clear();
    h = r->StartCoroutine(r->Forever());
    world.Destroy(&r->gameObject());
    world.Step(kDt);
    EXPECT_FALSE(h.running()); // the handle outlives the routine harmlessly
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(Routines, ARoutineThatDeactivatesItsObjectEndsAtItsNextWait) {
    RoutineHandle h = r->StartCoroutine(r->SelfDeactivating());
    world.Step(kDt);
    EXPECT_FALSE(h.running());
    world.Step(kDt);
    EXPECT_EQ(r->marks, std::vector<long long>{-1});
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(Routines, DisabledComponentsKeepTheirRoutines) {
    RoutineHandle h = r->StartCoroutine(r->Frames(5));
    r->SetEnabled(false);
    world.Step(kDt);
    EXPECT_TRUE(h.running());
    EXPECT_EQ(r->marks.size(), 2u);
}
