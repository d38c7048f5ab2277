// Clip events: once per pass through their time, whatever the frame length, and who receives them.
#include "anim_fixture.h"

namespace animtest {
namespace {

// Each test builds a character with Machine, moves time on, then reads what the EventLog on the
// model has recorded. receiver is null until Machine has run, so Machine must come before the
// first look at it.
class EventTest : public AnimTest {
protected:
    // State A plays clip "a", B plays "b"; the trigger "go" leads from A to B over `fade` seconds.
    Animator* Machine(const std::string& clipA, const std::string& clipB = R"({"name": "b", "length": 1})",
                      float fade = 0) {
        // The counter gives each load a name of its own, because a record once loaded is kept
        // under its name.
        const AnimatorController* c =
            Load(Cat("events", loads++),
                 ControllerJson(
                     R"({"name": "go", "type": "Trigger"})",
                     R"({"name": "A", "clip": "a"}, {"name": "B", "clip": "b"})",
                     Cat(R"({"from": "A", "to": "B", "conditions": [{"parameter": "go"}], "duration": )",
                         fade, "}"),
                     clipA + "," + clipB));
        EXPECT_NE(c, nullptr) << Lines(LogLevel::Error);
        Animator* a = MakeCharacter(c);
        receiver = model->AddComponent<EventLog>();
        return a;
    }
    EventLog* receiver = nullptr;
    int loads = 0;
};

const char* kPingAtHalfLoop =
    R"({"name": "a", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Ping"}]})";

TEST_F(EventTest, AnEventFiresOncePerPassThroughItsTime) {
    Machine(kPingAtHalfLoop);
    // Four frames of 0.125 end on 0.5 exactly, both being exact in binary, so an event at the very
    // end of a frame fires in that frame.
    Run(0.5f, 0.125f);
    ASSERT_EQ(receiver->count("Ping"), 1);
    EXPECT_DOUBLE_EQ(receiver->times[0], 0.5);
    Run(0.875f, 0.125f); // 1.375: the next pass has not reached 0.5 yet
    EXPECT_EQ(receiver->count("Ping"), 1);
    Run(0.125f, 0.125f);
    EXPECT_EQ(receiver->count("Ping"), 2);
    EXPECT_DOUBLE_EQ(receiver->times[1], 1.5);
}

// With frames of 0.25 the clip never stands at 0.6, so the event has to fire for the stretch a
// frame covers, not for the moment it ends on.
TEST_F(EventTest, AFrameThatJumpsPastAnEventStillFiresIt) {
    Machine(R"({"name": "a", "length": 1, "loop": true, "events": [{"time": 0.6, "function": "Ping"}]})");
    Run(0.5f, 0.25f);
    EXPECT_EQ(receiver->count("Ping"), 0);
    Run(0.25f, 0.25f); // 0.5 -> 0.75 passes 0.6
    EXPECT_EQ(receiver->count("Ping"), 1);
    Run(0.75f, 0.25f); // up to 1.5: not again in this pass
    EXPECT_EQ(receiver->count("Ping"), 1);
    Run(0.25f, 0.25f); // 1.75 passes 1.6
    EXPECT_EQ(receiver->count("Ping"), 2);
}

TEST_F(EventTest, OneFrameOverSeveralLoopsFiresTheEventOncePerLoop) {
    Animator* a = Machine(kPingAtHalfLoop);
    a->Advance(2.75f); // passes 0.5, 1.5 and 2.5
    EXPECT_EQ(receiver->count("Ping"), 3);
    a->Advance(1.0f); // and 3.5 once more
    EXPECT_EQ(receiver->count("Ping"), 4);
}

// The second event sits at the end of the clip, where the state then stays, so holding there must
// not count as reaching 0.5 again.
TEST_F(EventTest, AClipThatPlaysOnceFiresItsEventsOnceEvenWhileItHolds) {
    Animator* a = Machine(R"({"name": "a", "length": 0.5, "events": [
                              {"time": 0, "function": "Step"}, {"time": 0.5, "function": "Ping"}]})");
    world.Step(0.125f);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Step"})) << "an event at 0 s fires on entry";
    Run(2, 0.125f);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Step", "Ping"}));
    a->Play("A"); // a fresh start fires them again
    Run(1, 0.125f);
    EXPECT_EQ(receiver->count("Step"), 2);
    EXPECT_EQ(receiver->count("Ping"), 2);
}

TEST_F(EventTest, EventsInOneFrameFireInTheOrderOfTheirTimes) {
    Animator* a = Machine(R"({"name": "a", "length": 1, "loop": true, "events": [
                              {"time": 0.75, "function": "Ping"}, {"time": 0.25, "function": "Step"}]})");
    a->Advance(1.5f);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Step", "Ping", "Step"}));
}

TEST_F(EventTest, AnEventPassesItsArgument) {
    Machine(R"({"name": "a", "length": 1, "events": [{"time": 0.25, "function": "Count", "argument": 3},
                                                      {"time": 0.5, "function": "Say", "argument": "hop"}]})");
    Run(1, 0.125f);
    // A shorter list would make the indexing below run past its end, hence the ASSERT. std::get
    // throws if the variant holds another type, so the argument's type is checked too.
    ASSERT_EQ(receiver->calls, (std::vector<std::string>{"Count", "Say"}));
    EXPECT_EQ(std::get<int>(receiver->args[0]), 3);
    EXPECT_EQ(std::get<std::string>(receiver->args[1]), "hop");
}

TEST_F(EventTest, TheNearestObjectUpwardsThatOffersTheOperationReceivesIt) {
    Machine(kPingAtHalfLoop);
    // Bystander stays on the model after the log is destroyed, and Ping still goes up to the root:
    // being on the object is not enough, a component has to offer the function.
    model->AddComponent<Bystander>();
    auto* onRoot = character->AddComponent<EventLog>();
    // The model's own receiver answers first; without it the event travels up to the root.
    Run(0.5f, 0.125f);
    EXPECT_EQ(receiver->count("Ping"), 1);
    EXPECT_EQ(onRoot->count("Ping"), 0);
    world.Destroy(receiver);
    Run(1, 0.125f);
    EXPECT_EQ(onRoot->count("Ping"), 1);
    EXPECT_EQ(Lines(LogLevel::Warning), "");
}

TEST_F(EventTest, AnEventNobodyOffersIsReportedOnce) {
    // Two seconds hold eight passes of the 0.25 s loop, so the event falls due eight times and is
    // still reported with a single line.
    Machine(R"({"name": "a", "length": 0.25, "loop": true, "events": [{"time": 0.1, "function": "Wave"}]})");
    Run(2, 0.125f);
    EXPECT_EQ(CountLines("offers \"Wave\""), 1);
    EXPECT_EQ(receiver->calls.size(), 0u);
}

TEST_F(EventTest, AStateBeingFadedOutFiresNoMoreEvents) {
    Animator* a = Machine(kPingAtHalfLoop, R"({"name": "b", "length": 1})", 1.0f);
    Run(0.25f, 0.125f);
    a->SetTrigger("go");
    Run(1.5f, 0.125f); // A keeps playing under the fade, through 0.5 and 1.5
    EXPECT_TRUE(a->IsInState("B"));
    EXPECT_EQ(receiver->count("Ping"), 0);
}

TEST_F(EventTest, AnEventThatReplacesTheControllerEndsTheOldClipsEvents) {
    const AnimatorController* quiet = Load("quiet", ControllerJson("", R"({"name": "Still"})", ""));
    ASSERT_NE(quiet, nullptr);
    // Both events are due at the same time and Swap is listed first, so it replaces the controller
    // while Ping is still waiting in the same frame.
    Animator* a = Machine(R"({"name": "a", "length": 1, "events": [
                              {"time": 0.5, "function": "Swap"}, {"time": 0.5, "function": "Ping"}]})");
    auto* s = model->AddComponent<Switcher>();
    s->target = a;
    s->next = quiet;
    Run(1, 0.125f);
    EXPECT_EQ(s->calls, 1);
    EXPECT_EQ(receiver->count("Ping"), 0) << "fired after the controller it belonged to was gone";
    EXPECT_EQ(a->GetCurrentStateName(), "Still");
}

TEST_F(EventTest, AnEventThatChangesTheStateOrDestroysTheObjectIsSafe) {
    // Jump takes the animator to B while Ping is due at the same 0.25, and Ping is dropped with
    // the state it belonged to. Vanish then comes from B's own clip at 0.5.
    Animator* a = Machine(R"({"name": "a", "length": 1, "loop": true, "events": [
                              {"time": 0.25, "function": "Jump"}, {"time": 0.25, "function": "Ping"}]})",
                          R"({"name": "b", "length": 1, "events": [{"time": 0.5, "function": "Vanish"}]})");
    auto* s = model->AddComponent<Switcher>();
    s->target = a;
    // The Ref turns false once the component is destroyed, which lets the test ask about it
    // without following s.
    Ref<Switcher> alive = s;
    Run(0.25f, 0.125f);
    EXPECT_TRUE(a->IsInState("B"));
    EXPECT_EQ(receiver->count("Ping"), 0);
    Run(1, 0.125f);
    EXPECT_FALSE(alive); // "Vanish" destroyed the model with its components (do not touch s now)
    EXPECT_EQ(world.Find("Character/Model"), nullptr);
}

} // namespace
} // namespace animtest
