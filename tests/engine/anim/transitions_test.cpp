// The state machine: transitions by every kind of condition, triggers, exit times and transitions
// from any state.
#include "anim_fixture.h"

#include <functional>

namespace animtest {
namespace {

constexpr float kDt = 0.125f; // exact in binary: state times land on the fractions the tests name

// Each test describes parameters, transitions and states, steps whole frames and looks at the
// current state. The states carry no clip and last 1 s, so at normal speed eight frames make one
// pass. animator is null until Machine has run, and then follows the character made last.
class TransitionTest : public AnimTest {
protected:
    Animator* Machine(const std::string& parameters, const std::string& transitions,
                      const std::string& states = R"({"name": "A"}, {"name": "B"}, {"name": "C"})") {
        // Records are kept by name once loaded: each machine gets a file of its own.
        const AnimatorController* c =
            Load(Cat("machine", machines++), ControllerJson(parameters, states, transitions));
        // An ASSERT cannot stand here, since it returns without a value and this function must
        // return one; the EXPECT shows the load errors instead.
        EXPECT_NE(c, nullptr) << Lines(LogLevel::Error);
        animator = MakeCharacter(c);
        return animator;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kDt);
    }
    std::string State() const { return animator->GetCurrentStateName(); }
    Animator* animator = nullptr;
    int machines = 0;
};

// For each case the test builds a machine, calls hold and sees that nothing moves, then calls meet
// and expects the move in the very next frame.
struct ConditionCase {
    const char* name;
    const char* parameter; // the parameter's declaration
    const char* condition;
    std::function<void(Animator&)> hold; // leaves the condition unmet
    std::function<void(Animator&)> meet;
};

TEST_F(TransitionTest, EachKindOfConditionFiresOnlyWhenItHolds) {
    // Where the mode allows it, the unmet value sits right on the threshold: 0.5 is neither
    // Greater nor Less than 0.5, while 0.51 or 0.49 tips it. The trigger case has nothing to hold
    // back, since a trigger starts unset.
    const ConditionCase cases[] = {
        {"float greater", R"({"name": "p", "type": "Float"})",
         R"({"parameter": "p", "mode": "Greater", "threshold": 0.5})",
         [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.51f); }},
        {"float less", R"({"name": "p", "type": "Float"})",
         R"({"parameter": "p", "mode": "Less", "threshold": 0.5})",
         [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.49f); }},
        {"int equals", R"({"name": "p", "type": "Int"})",
         R"({"parameter": "p", "mode": "Equals", "threshold": 3})", [](Animator& a) { a.SetInteger("p", 2); },
         [](Animator& a) { a.SetInteger("p", 3); }},
        {"int not equals", R"({"name": "p", "type": "Int"})",
         R"({"parameter": "p", "mode": "NotEquals", "threshold": 0})",
         [](Animator& a) { a.SetInteger("p", 0); }, [](Animator& a) { a.SetInteger("p", -1); }},
        {"int greater", R"({"name": "p", "type": "Int"})",
         R"({"parameter": "p", "mode": "Greater", "threshold": 0})",
         [](Animator& a) { a.SetInteger("p", 0); }, [](Animator& a) { a.SetInteger("p", 1); }},
        {"int less", R"({"name": "p", "type": "Int"})",
         R"({"parameter": "p", "mode": "Less", "threshold": 2})", [](Animator& a) { a.SetInteger("p", 2); },
         [](Animator& a) { a.SetInteger("p", 1); }},
        {"bool if", R"({"name": "p", "type": "Bool"})", R"({"parameter": "p", "mode": "If"})",
         [](Animator& a) { a.SetBool("p", false); }, [](Animator& a) { a.SetBool("p", true); }},
        {"bool if not", R"({"name": "p", "type": "Bool", "default": true})",
         R"({"parameter": "p", "mode": "IfNot"})", [](Animator& a) { a.SetBool("p", true); },
         [](Animator& a) { a.SetBool("p", false); }},
        {"trigger", R"({"name": "p", "type": "Trigger"})", R"({"parameter": "p"})", [](Animator&) {},
         [](Animator& a) { a.SetTrigger("p"); }},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Machine(c.parameter, std::string(R"({"from": "A", "to": "B", "duration": 0, "conditions": [)") +
                                 c.condition + "]}");
        c.hold(*animator);
        Frames(4);
        EXPECT_EQ(State(), "A");
        c.meet(*animator);
        Frames(1);
        EXPECT_EQ(State(), "B");
        EXPECT_TRUE(animator->IsInState("B"));
        // Destroying the character and flushing at once keeps the old machine from running on
        // beside that of the next case.
        world.Destroy(character);
        world.FlushDestroyed();
    }
    EXPECT_EQ(Lines(LogLevel::Warning), "");
}

TEST_F(TransitionTest, AllConditionsOfATransitionMustHold) {
    Machine(R"({"name": "speed", "type": "Float"}, {"name": "stack", "type": "Int"})",
            R"({"from": "A", "to": "B", "conditions": [
                  {"parameter": "speed", "mode": "Greater", "threshold": 0.5},
                  {"parameter": "stack", "mode": "Greater", "threshold": 0}]})");
    // "speed" is now above its threshold, but "stack" is still 0, which is not Greater than 0, so
    // one condition of the two is not enough.
    animator->SetFloat("speed", 1);
    Frames(2);
    EXPECT_EQ(State(), "A");
    animator->SetInteger("stack", 2);
    Frames(1);
    EXPECT_EQ(State(), "B");
}

TEST_F(TransitionTest, ATriggerIsUsedUpByTheTransitionItFires) {
    // A and B lead to each other on the same trigger: one setting makes one move.
    Machine(R"({"name": "go", "type": "Trigger"})",
            R"({"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "go"}]},
               {"from": "B", "to": "A", "duration": 0, "conditions": [{"parameter": "go"}]})");
    animator->SetTrigger("go");
    // GetBool reads triggers as well: it is true while one is set and waiting, and false after a
    // transition has used it up.
    EXPECT_TRUE(animator->GetBool("go"));
    Frames(5);
    EXPECT_EQ(State(), "B");
    EXPECT_FALSE(animator->GetBool("go"));
    animator->SetTrigger("go");
    Frames(5);
    EXPECT_EQ(State(), "A");
}

TEST_F(TransitionTest, ATriggerWaitsUntilATransitionCanUseIt) {
    // In C nothing tests "go"; the transition that tests it also needs "ready".
    Machine(R"({"name": "go", "type": "Trigger"}, {"name": "ready", "type": "Bool"})",
            R"({"from": "C", "to": "A", "duration": 0, "hasExitTime": true, "exitTime": 1},
               {"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "go"}, {"parameter": "ready"}]})",
            R"({"name": "A"}, {"name": "B"}, {"name": "C"})");
    animator->Play("C");
    animator->SetTrigger("go");
    // Eight frames bring C to its exit time and into A within the same frame. The ninth lets A's
    // transition test "go" and "ready" and fail, which must not use up the trigger.
    Frames(9); // C plays out (1 s) and hands over to A, where "ready" is still false
    EXPECT_EQ(State(), "A");
    EXPECT_TRUE(animator->GetBool("go")) << "a transition that did not fire leaves the trigger set";
    animator->SetBool("ready", true);
    Frames(1);
    EXPECT_EQ(State(), "B");
    EXPECT_FALSE(animator->GetBool("go"));
}

TEST_F(TransitionTest, AResetTriggerNeverFires) {
    Machine(R"({"name": "go", "type": "Trigger"})",
            R"({"from": "A", "to": "B", "conditions": [{"parameter": "go"}]})");
    animator->SetTrigger("go");
    animator->ResetTrigger("go");
    Frames(3);
    EXPECT_EQ(State(), "A");
}

TEST_F(TransitionTest, ExitTimeWaitsForTheEndOfAClipThatPlaysOnce) {
    Machine("", R"({"from": "A", "to": "B", "duration": 0, "hasExitTime": true, "exitTime": 1})");
    Frames(7); // 0.875 of the 1 s state
    EXPECT_EQ(State(), "A");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.875f);
    // The eighth frame reaches exactly 1 and fires. B stands at 0 at the end of that same frame
    // and begins to play in the next.
    Frames(1);
    EXPECT_EQ(State(), "B");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
}

TEST_F(TransitionTest, OnALoopingStateAnExitTimeBelowOneComesRoundOnceEachLoop) {
    Machine(R"({"name": "ok", "type": "Bool"})",
            R"({"from": "A", "to": "B", "duration": 0, "hasExitTime": true, "exitTime": 0.5,
                "conditions": [{"parameter": "ok"}]})",
            R"({"name": "A", "loop": true}, {"name": "B"})");
    // Five frames end at 0.625, so the exit point at 0.5 went by while "ok" was false. That chance
    // is gone, and the next one comes a full loop later, at 1.5.
    Frames(5); // past 0.5 with "ok" false
    EXPECT_EQ(State(), "A");
    animator->SetBool("ok", true);
    Frames(6); // up to 1.375: the condition holds, but the exit point has not come round again
    EXPECT_EQ(State(), "A");
    // normalizedTime does not wrap on a looping state: 11 frames of 0.125 give 1.375, with the
    // finished loops before the point.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.375f);
    Frames(1); // 1.5
    EXPECT_EQ(State(), "B");
}

TEST_F(TransitionTest, OnALoopingStateAnExitTimeAboveOneCountsLoops) {
    Machine("", R"({"from": "A", "to": "B", "duration": 0, "hasExitTime": true, "exitTime": 2})",
            R"({"name": "A", "loop": true}, {"name": "B"})");
    // Fifteen frames stand at 1.875 and the next at 2. An exit time above one is measured against
    // all the loops played so far, not against the place within a loop.
    Frames(15);
    EXPECT_EQ(State(), "A");
    Frames(1);
    EXPECT_EQ(State(), "B");
}

TEST_F(TransitionTest, StateSpeedAndAnimatorSpeedScaleTheExitTime) {
    // A runs at twice its speed and the animator at half: real time equals clip time.
    Machine("", R"({"from": "A", "to": "B", "duration": 0, "hasExitTime": true, "exitTime": 1})",
            R"({"name": "A", "speed": 2}, {"name": "B"})");
    // The two factors multiply, 2 * 0.5 = 1, so the exit comes after eight frames. With the
    // animator's speed left out it would come after 4, with the state's left out after 16.
    animator->speed = 0.5f;
    Frames(7);
    EXPECT_EQ(State(), "A");
    Frames(1);
    EXPECT_EQ(State(), "B");
}

TEST_F(TransitionTest, TransitionsFromAnyStateLeaveEveryStateFirst) {
    // "hit" leads from anywhere to C, ahead of A's own transition on the same trigger.
    const std::string transitions =
        R"({"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "hit"}]},
                                       {"from": "*", "to": "C", "duration": 0, "conditions": [{"parameter": "hit"}]})";
    // From A both transitions can fire, and A's own is listed first, so the order in the file
    // alone would lead to B. From B, the transition from any state is the one way out.
    for (const char* start : {"A", "B"}) {
        SCOPED_TRACE(start);
        Machine(R"({"name": "hit", "type": "Trigger"})", transitions);
        animator->Play(start);
        animator->SetTrigger("hit");
        Frames(1);
        EXPECT_EQ(State(), "C");
        world.Destroy(character);
        world.FlushDestroyed();
    }
}

TEST_F(TransitionTest, AnyStateLeadsBackIntoTheStateThatPlaysOnlyWhenAllowed) {
    struct Case {
        bool toSelf;
        // Time in C at the end of the case. C stands at 0.5 when the trigger is set again: playing
        // on for two frames gives 0.75, while a restart enters at 0 in the first frame and reaches
        // 0.125 in the second.
        float timeAfter;
    };
    for (Case c : {Case{false, 0.75f}, Case{true, 0.125f}}) {
        SCOPED_TRACE(c.toSelf);
        Machine(
            R"({"name": "hit", "type": "Trigger"})",
            Cat(R"({"from": "*", "to": "C", "duration": 0, "conditions": [{"parameter": "hit"}], "canTransitionToSelf": )",
                c.toSelf ? "true" : "false", "}"));
        animator->SetTrigger("hit");
        Frames(1);
        ASSERT_EQ(State(), "C");
        Frames(4); // 0.5 into C
        animator->SetTrigger("hit");
        Frames(2);
        EXPECT_EQ(State(), "C");
        EXPECT_FLOAT_EQ(animator->normalizedTime(), c.timeAfter) << "restarted only when allowed";
        EXPECT_EQ(animator->GetBool("hit"), !c.toSelf) << "an unused trigger stays set";
        world.Destroy(character);
        world.FlushDestroyed();
    }
}

TEST_F(TransitionTest, ConditionsThatKeepHoldingMoveOneStepPerFrame) {
    Machine(R"({"name": "on", "type": "Bool", "default": true})",
            R"({"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "on"}]},
               {"from": "B", "to": "A", "duration": 0, "conditions": [{"parameter": "on"}]})");
    // Both conditions hold all the time and both moves are instant, so following them further
    // within a frame would never end. One move per frame gives B after the first and A after the
    // second.
    Frames(1);
    EXPECT_EQ(State(), "B");
    Frames(1);
    EXPECT_EQ(State(), "A");
}

TEST_F(TransitionTest, ParametersStartAtTheirDefaults) {
    Machine(R"({"name": "f", "type": "Float", "default": 0.25}, {"name": "i", "type": "Int", "default": 4},
               {"name": "b", "type": "Bool", "default": true}, {"name": "t", "type": "Trigger"})",
            "");
    // No frame has run yet, so the defaults must be in place as soon as the character is made. The
    // trigger declares none and starts unset.
    EXPECT_FLOAT_EQ(animator->GetFloat("f"), 0.25f);
    EXPECT_EQ(animator->GetInteger("i"), 4);
    EXPECT_TRUE(animator->GetBool("b"));
    EXPECT_FALSE(animator->GetBool("t"));
}

TEST_F(TransitionTest, UnknownOrMistypedParametersAreIgnoredWithOneWarningEach) {
    Machine(R"({"name": "Speed", "type": "Float"})", "");
    // Each mistake is made three times, in three frames, to show that the warning comes once per
    // mistake and not once per call.
    for (int i = 0; i < 3; ++i) {
        animator->SetFloat("Sped", 1);    // no such parameter
        animator->SetInteger("Speed", 2); // a Float, not an Int
        world.Step(kDt);
    }
    EXPECT_EQ(CountLines("no parameter \"Sped\""), 1);
    EXPECT_EQ(CountLines("\"Speed\" is of type Float, not Int"), 1);
    // A refused set changes nothing: "Speed" is still 0, not 2. The set on "Sped" has not created
    // it either, and reading an unknown parameter gives 0.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(animator->GetInteger("Sped"), 0);
}

TEST_F(TransitionTest, PlayJumpsToAStateAndAnUnknownOneIsIgnored) {
    Machine("", "");
    // Play takes effect without waiting for a frame. Its second argument is the point to start
    // from, as a fraction of the state's length.
    animator->Play("B", 0.5f);
    EXPECT_EQ(State(), "B");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.5f);
    animator->Play("Nowhere");
    EXPECT_EQ(State(), "B");
    EXPECT_EQ(CountLines("no state \"Nowhere\""), 1);
}

} // namespace
} // namespace animtest
