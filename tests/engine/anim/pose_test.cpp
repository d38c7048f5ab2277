// Clip sampling, the parts the clips move, cross-fades and replacing the controller at run time.
#include "anim_fixture.h"
#include "engine/anim/clip.h"

namespace animtest {
namespace {

constexpr float kDt = 0.125f;

ClipChannel Channel(std::vector<Keyframe> keys, Interpolation how = Interpolation::Linear) {
    ClipChannel c;
    c.path = "Part";
    c.interpolation = how;
    c.keys = std::move(keys);
    return c;
}

Keyframe Key(float t, float x) {
    return {t, {x, 0, 0}};
}

TEST(ClipSampling, KeysInterpolateLinearlyOrSmoothlyAndWrapOnLoops) {
    const ClipChannel rise = Channel({Key(0, 0), Key(1, 10), Key(2, 0)});
    // Smooth weighs the way between two keys by 3tt - 2ttt. At a quarter that is 0.1875 - 0.03125
    // = 0.15625, so 1.5625 of 10; at the half it is 0.5, the same as linear.
    const ClipChannel riseSmooth = Channel({Key(0, 0), Key(1, 10), Key(2, 0)}, Interpolation::Smooth);
    // Looping joins the last key to the first key of the next pass, here from 0.75 to 1.25. Time 0
    // is the same point as 1, the middle of that gap, so the value has fallen from 10 to 5.
    const ClipChannel late = Channel({Key(0.25f, 0), Key(0.75f, 10)});
    // The keys end at 0.5. Without a loop 0.75 keeps the last value, 10; with one it lies halfway
    // between 0.5 and the first key coming round at 1, which gives 5.
    const ClipChannel half = Channel({Key(0, 0), Key(0.5f, 10)});
    // Two keys share 0.5, which makes a segment of zero length. At exactly 0.5 the later key wins,
    // so the value is 10, while at 0.49 it is still 0.
    const ClipChannel step = Channel({Key(0, 0), Key(0.5f, 0), Key(0.5f, 10), Key(1, 10)});
    const ClipChannel single = Channel({Key(0.3f, 7)});
    struct Case {
        const char* name;
        const ClipChannel* channel;
        float time, length;
        bool loop;
        float expected;
    };
    const Case cases[] = {
        {"linear between keys", &rise, 0.25f, 2, false, 2.5f},
        {"linear, falling segment", &rise, 1.5f, 2, false, 5},
        {"smooth eases out of the key", &riseSmooth, 0.25f, 2, false, 10 * 0.15625f},
        {"smooth meets linear halfway", &riseSmooth, 0.5f, 2, false, 5},
        {"smooth on the key", &riseSmooth, 1, 2, false, 10},
        {"before the first key holds it", &late, 0.1f, 1, false, 0},
        {"after the last key holds it", &half, 0.75f, 1, false, 10},
        {"looping: on from the last key to the first", &half, 0.75f, 1, true, 5},
        {"looping: in from the last key before the first", &late, 0, 1, true, 5},
        {"keys at one time step the value", &step, 0.5f, 1, false, 10},
        {"just before the step", &step, 0.49f, 1, false, 0},
        {"one key is a constant", &single, 0.9f, 1, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SampleChannel(*c.channel, c.time, c.length, c.loop).x, c.expected, 1e-4f) << c.name;
}

TEST(ClipSampling, PlayingTimeWrapsOnLoopsAndHoldsAtTheEndOtherwise) {
    EXPECT_NEAR(ClipLocalTime(2.25, 1, true), 0.25f, 1e-6f);
    EXPECT_NEAR(ClipLocalTime(2.25, 1, false), 1.0f, 1e-6f);
    EXPECT_NEAR(ClipLocalTime(0.4, 1, true), 0.4f, 1e-6f);
}

// The tests play JSON clips on a character and compare the local transforms of its parts after a
// known number of frames. The count matters: the frame in which a transition fires leaves the new
// state at time 0 and its fade at weight 0.
class PoseTest : public AnimTest {
protected:
    // States "A" and "B": a trigger "go" fades from A to B over `duration`; "cut" fades to "C" from any
    // state.
    Animator* TwoPoses(const std::string& clipA, const std::string& clipB, float duration,
                       const std::string& clipC = R"({"name": "c", "length": 1})") {
        const AnimatorController* c =
            Load(Cat("poses", loads++),
                 ControllerJson(
                     R"({"name": "go", "type": "Trigger"}, {"name": "cut", "type": "Trigger"})",
                     R"({"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}, {"name": "C", "clip": "c"})",
                     Cat(R"({"from": "A", "to": "B", "conditions": [{"parameter": "go"}], "duration": )",
                         duration, R"(},
                                       {"from": "*", "to": "C", "conditions": [{"parameter": "cut"}], "duration": 0.25})"),
                     clipA + "," + clipB + "," + clipC));
        EXPECT_NE(c, nullptr) << Lines(LogLevel::Error);
        return MakeCharacter(c);
    }
    int loads = 0;
};

TEST_F(PoseTest, ChannelsMovePartsRelativeToTheirRestPoseUnlessAbsolute) {
    Animator* a = MakeCharacter(nullptr);
    Transform& body = Part("Body");
    body.SetLocalPosition({1, 2, 3});
    body.SetLocalEulerAngles({0, 90, 0});
    body.SetLocalScale({2, 2, 2});
    Transform& head = Part("Head");
    head.SetLocalPosition({0, 5, 0});
    head.SetLocalEulerAngles({0, 90, 0});
    const AnimatorController* c = Load("offsets", ControllerJson("", R"({"name": "A", "clip": "a"})", "", R"(
        {"name": "a", "length": 1, "channels": [
          {"path": "Body", "property": "Position", "keys": [[0, 0, 1, 0]]},
          {"path": "Body", "property": "Rotation", "keys": [[0, 30, 0, 0]]},
          {"path": "Body", "property": "Scale", "keys": [[0, 1.5, 1, 1]]},
          {"path": "Head", "property": "Position", "absolute": true, "keys": [[0, 0, 1, 0]]},
          {"path": "Head", "property": "Rotation", "absolute": true, "keys": [[0, 30, 0, 0]]}]})"));
    a->SetRuntimeAnimatorController(c);
    world.Step(kDt);
    // The position key is added to the rest, (1, 2, 3) + (0, 1, 0), and the scale key is
    // multiplied with it, 2 * 1.5 = 3 on x. The head's channels are absolute, so its rest of 5 on
    // y is dropped and the key's 1 stands alone.
    ExpectNear(body.localPosition(), {1, 3, 3});
    // Quaternion products do not commute: the rest comes first, so the key turns the part about
    // its own, already turned axes.
    EXPECT_TRUE(body.localRotation() == Quaternion::Euler(0, 90, 0) * Quaternion::Euler(30, 0, 0));
    ExpectNear(body.localScale(), {3, 2, 2});
    ExpectNear(head.localPosition(), {0, 1, 0});
    EXPECT_TRUE(head.localRotation() == Quaternion::Euler(30, 0, 0));
}

TEST_F(PoseTest, EulerKeysTurnTheLongWayRound) {
    // A whole turn about y: a blend of the end rotations alone would not turn at all.
    Animator* a = TwoPoses(R"({"name": "a", "length": 1, "loop": true, "channels": [
                               {"path": "", "property": "Rotation", "keys": [[0, 0, 0, 0], [1, 0, 360, 0]]}]})",
                           R"({"name": "b", "length": 1})", 0);
    (void)a;
    // The empty path names the model itself. A quarter of the clip gives 90 degrees because the
    // angles are blended as numbers, 360 * 0.25, before they become a rotation. At 0.5 the same
    // sum gives 180.
    world.Step(kDt * 2);
    EXPECT_NEAR(Quaternion::Angle(model->transform().localRotation(), Quaternion::identity()), 90, 0.01f);
    world.Step(kDt * 2);
    EXPECT_NEAR(Quaternion::Angle(model->transform().localRotation(), Quaternion::identity()), 180, 0.01f);
}

TEST_F(PoseTest, ALoopingClipWrapsAfterManyLoops) {
    TwoPoses(R"({"name": "a", "length": 1, "loop": true, "channels": [
                 {"path": "ArmL", "property": "Position", "keys": [[0, 0, 0, 0], [0.5, 10, 0, 0]]}]})",
             R"({"name": "b", "length": 1})", 0);
    // After 2.25 s the place in the loop is 0.25, halfway to the key at 0.5, so x is 5. At 2.875
    // three quarters of the way back to the first key are done and 2.5 is left.
    Run(2.25f, kDt);
    EXPECT_NEAR(Part("ArmL").localPosition().x, 5, 1e-4f);
    Run(0.5f, kDt); // 2.75: from the last key back towards the first
    EXPECT_NEAR(Part("ArmL").localPosition().x, 5, 1e-4f);
    Run(0.125f, kDt);
    EXPECT_NEAR(Part("ArmL").localPosition().x, 2.5f, 1e-4f);
}

TEST_F(PoseTest, ACrossFadeBlendsTheTwoPosesOverItsDuration) {
    Animator* a = TwoPoses(R"({"name": "a", "length": 1, "channels": [
                               {"path": "ArmL", "property": "Position", "keys": [[0, 0, 0, 0]]}]})",
                           R"({"name": "b", "length": 1, "channels": [
                               {"path": "ArmL", "property": "Position", "keys": [[0, 2, 0, 0]]},
                               {"path": "ArmL", "property": "Rotation", "keys": [[0, 0, 90, 0]]}]})",
                           0.25f);
    Transform& arm = Part("ArmL");
    world.Step(kDt);
    a->SetTrigger("go");
    // The transition fires in this frame at weight 0, and each further frame adds 0.125 / 0.25 =
    // 0.5, so the fade is over two frames later.
    world.Step(kDt); // the fade starts from A's pose
    EXPECT_TRUE(a->IsInState("B"));
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_NEAR(arm.localPosition().x, 0, 1e-4f);
    world.Step(kDt); // halfway
    EXPECT_NEAR(arm.localPosition().x, 1, 1e-4f);
    // A has no rotation channel for the arm, so the blend runs from the arm's rest, here the
    // identity, to 90 degrees and stands at 45.
    EXPECT_NEAR(Quaternion::Angle(arm.localRotation(), Quaternion::identity()), 45, 0.01f);
    world.Step(kDt);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_NEAR(arm.localPosition().x, 2, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(arm.localRotation(), Quaternion::identity()), 90, 0.01f);
}

TEST_F(PoseTest, AFadeInterruptedHalfwayGoesOnFromWhereThePartsStand) {
    Animator* a = TwoPoses(R"({"name": "a", "length": 1, "channels": [
                               {"path": "ArmL", "property": "Position", "keys": [[0, 0, 0, 0]]}]})",
                           R"({"name": "b", "length": 1, "channels": [
                               {"path": "ArmL", "property": "Position", "keys": [[0, 2, 0, 0]]}]})",
                           0.5f,
                           R"({"name": "c", "length": 1, "channels": [
                               {"path": "ArmL", "property": "Position", "keys": [[0, -2, 0, 0]]}]})");
    Transform& arm = Part("ArmL");
    a->SetTrigger("go");
    // The first frame starts the fade at weight 0 and the second brings it to 0.125 / 0.5 = 0.25,
    // so x is 0.25 * 2 = 0.5.
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_NEAR(arm.localPosition().x, 0.5f, 1e-4f);
    a->SetTrigger("cut");
    // The old fade moves on once more, to weight 0.5, and the pose it gives becomes the fixed
    // start of the new fade. That one takes two frames: halfway from 1 to -2 is -0.5, and then C's
    // own -2 is reached.
    world.Step(kDt); // the A-to-B fade stands at 1 when C takes over
    EXPECT_TRUE(a->IsInState("C"));
    EXPECT_NEAR(arm.localPosition().x, 1, 1e-4f);
    world.Step(kDt);
    EXPECT_NEAR(arm.localPosition().x, -0.5f, 1e-4f);
    world.Step(kDt);
    EXPECT_NEAR(arm.localPosition().x, -2, 1e-4f);
}

TEST_F(PoseTest, PartsThatTheNewStateLeavesAloneGoBackToRest) {
    Animator* a = TwoPoses(R"({"name": "a", "length": 1, "channels": [
                               {"path": "Head", "property": "Position", "keys": [[0, 0, 0.5, 0]]}]})",
                           R"({"name": "b", "length": 1})", 0);
    Part("Head").SetLocalPosition({0, 1.5f, 0}); // the rest pose is taken in the first frame
    world.Step(kDt);
    ExpectNear(Part("Head").localPosition(), {0, 2, 0});
    a->SetTrigger("go");
    // B has no channel for the head, so nothing would overwrite the height of 2 that A left there
    // unless the head were put back to its rest.
    world.Step(kDt);
    ExpectNear(Part("Head").localPosition(), {0, 1.5f, 0});
}

TEST_F(PoseTest, AChannelForAMissingPartIsLeftOutWithOneWarning) {
    TwoPoses(R"({"name": "a", "length": 1, "loop": true, "channels": [
                 {"path": "Tail", "property": "Rotation", "keys": [[0, 0, 0, 0], [1, 0, 90, 0]]},
                 {"path": "ArmR", "property": "Position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})",
             R"({"name": "b", "length": 1})", 0);
    // A channel without its part must not stop the others of the same clip: ArmR still gets half
    // of its way in 0.5 s. The clip plays for four frames, yet the log has one line.
    Run(0.5f, kDt);
    EXPECT_NEAR(Part("ArmR").localPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(CountLines("\"Tail\", which is not below it"), 1);
}

TEST_F(PoseTest, ReplacingTheControllerStartsItsDefaultStateAndKeepsSharedParameters) {
    const std::string raise = R"({"name": "raise", "length": 1, "channels": [
                                   {"path": "ArmL", "property": "Rotation", "keys": [[0, -90, 0, 0]]}]})";
    const std::string nod = R"({"name": "nod", "length": 1, "channels": [
                                 {"path": "Head", "property": "Rotation", "keys": [[0, 20, 0, 0]]}]})";
    const AnimatorController* first =
        Load("first",
             ControllerJson(R"({"name": "Speed", "type": "Float"}, {"name": "Stack", "type": "Int"})",
                            R"({"name": "Idle"}, {"name": "Raise", "clip": "raise"})", "", raise, "Raise"));
    const AnimatorController* second = Load(
        "second", ControllerJson(R"({"name": "Speed", "type": "Float"}, {"name": "Stack", "type": "Float"})",
                                 R"({"name": "Nod", "clip": "nod"})", "", nod));
    ASSERT_TRUE(first && second) << Lines(LogLevel::Error);
    Animator* a = MakeCharacter(first);
    a->SetFloat("Speed", 0.75f);
    a->SetInteger("Stack", 4);
    world.Step(kDt);
    EXPECT_NEAR(Quaternion::Angle(Part("ArmL").localRotation(), Quaternion::identity()), 90, 0.01f);

    // The setter works at once: state, parameters and arm are checked before another frame runs.
    // No channel of the new controller moves the arm, so the switch itself has to put it back to
    // rest.
    a->SetRuntimeAnimatorController(second);
    EXPECT_EQ(a->runtimeAnimatorController(), second);
    EXPECT_EQ(a->GetCurrentStateName(), "Nod");
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.75f) << "same name and type: kept";
    EXPECT_FLOAT_EQ(a->GetFloat("Stack"), 0.0f) << "another type: the new default";
    EXPECT_TRUE(Part("ArmL").localRotation() == Quaternion::identity())
        << "the old controller's part is at rest";
    world.Step(kDt);
    EXPECT_NEAR(Quaternion::Angle(Part("Head").localRotation(), Quaternion::identity()), 20, 0.01f);

    a->controller = first; // set as a field, seen on the next frame
    world.Step(kDt);
    EXPECT_EQ(a->GetCurrentStateName(), "Raise");
    EXPECT_TRUE(Part("Head").localRotation() == Quaternion::identity());
}

// A part held at one turn, by a single key or at the end of a clip that plays once, has exactly the turn
// of its state on its rest pose: in each state in turn, and again once the rest pose is taken anew.
TEST_F(PoseTest, ATurnHeldStillIsItsStatesTurnOnTheRestPoseTakenLast) {
    const std::string tilt = R"({"name": "tilt", "length": 1, "loop": true, "channels": [
                                  {"path": "ArmL", "property": "Rotation", "keys": [[0, 30, 0, 0]]}]})";
    // The last key is at 0.25 and the clip ends at 0.5, so the turn of 45 degrees is held from
    // 0.25 on, first inside the clip and then past its end.
    const std::string swing = R"({"name": "swing", "length": 0.5, "channels": [
                                   {"path": "ArmL", "property": "Rotation", "keys": [[0, 0, 0, 0], [0.25, 0, 0, 45]]}]})";
    const AnimatorController* first = Load(
        "held",
        ControllerJson(R"({"name": "go", "type": "Trigger"}, {"name": "back", "type": "Trigger"})",
                       R"({"name": "Tilt", "clip": "tilt"}, {"name": "Swing", "clip": "swing"})",
                       R"({"from": "Tilt", "to": "Swing", "conditions": [{"parameter": "go"}], "duration": 0},
                                  {"from": "Swing", "to": "Tilt", "conditions": [{"parameter": "back"}], "duration": 0})",
                       tilt + "," + swing));
    const AnimatorController* other =
        Load("other", ControllerJson("", R"({"name": "Still"})", "", R"({"name": "none", "length": 1})"));
    ASSERT_TRUE(first && other) << Lines(LogLevel::Error);
    Animator* a = MakeCharacter(first);
    Transform& arm = Part("ArmL");
    // A rest other than the identity makes the order rest * turn matter. The lambda below takes
    // rest by reference, so the later change of it also changes what is expected.
    Quaternion rest = Quaternion::Euler(0, 90, 0);
    arm.SetLocalRotation(rest); // the rest pose is taken in the first frame
    const Quaternion tilted = Quaternion::Euler(30, 0, 0), swung = Quaternion::Euler(0, 0, 45);
    auto expect = [&](const char* what, Quaternion turn) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(arm.localRotation() == (rest * turn).normalized());
    };
    world.Step(kDt);
    expect("tilted", tilted);
    // A second frame shows that the turn is set on the rest and not added to what the last frame
    // left, which would give 60 degrees.
    world.Step(kDt);
    expect("still tilted", tilted);
    a->SetTrigger("go");
    // Swing is entered at time 0 in the first of these four frames, so the last one stands at
    // 0.375, past the key at 0.25.
    Run(0.5f, kDt); // through the swing to its held end
    expect("swung and held", swung);
    world.Step(kDt);
    expect("still held", swung);
    a->SetTrigger("back");
    world.Step(kDt);
    expect("tilted again", tilted);

    // Another controller, a new rest, and the first again: its turns sit on the new rest.
    a->SetRuntimeAnimatorController(other);
    rest = Quaternion::Euler(0, -45, 10);
    // The order matters. Replacing a controller puts its parts back to their old rest, so a
    // rotation set before the switch to "other" would be lost; set between the two switches, it is
    // what "first" finds and takes as the new rest.
    arm.SetLocalRotation(rest);
    a->SetRuntimeAnimatorController(first);
    world.Step(kDt);
    expect("tilted on the new rest", tilted);
    a->SetTrigger("go");
    Run(0.5f, kDt);
    expect("swung on the new rest", swung);
}

TEST_F(PoseTest, WithoutAControllerTheAnimatorDoesNothing) {
    Animator* a = MakeCharacter(nullptr);
    Part("Body").SetLocalPosition({0, 1, 0});
    // With no controller there is no parameter or state to act on, so these calls and the frame
    // after them change nothing and share one line in the log.
    a->SetFloat("Speed", 1);
    a->SetTrigger("Push");
    a->Play("Push");
    world.Step(kDt);
    EXPECT_EQ(a->GetCurrentStateName(), "");
    EXPECT_FALSE(a->IsInState("Push"));
    ExpectNear(Part("Body").localPosition(), {0, 1, 0});
    EXPECT_EQ(CountLines("has no playable controller"), 1);
}

} // namespace
} // namespace animtest
