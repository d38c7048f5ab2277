// Controllers and clips from content files: where clips may come from, scene files that use them, and
// broken files that must be refused with a clear message.
#include "anim_fixture.h"

namespace animtest {
namespace {

// Two states without clips and one transition, taken once Speed is above 0.5, so a state name
// alone shows whether an animator has moved on.
const char* kGood = R"({"record": "AnimatorController",
    "parameters": [{"name": "Speed", "type": "Float"}],
    "defaultState": "Idle",
    "states": [{"name": "Idle"}, {"name": "Run"}],
    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]}]})";

// Each source puts ArmL at a different x: 1 from the controller's own clips list, 2 from the
// shared record, 3 from the clip inside the state. The position therefore tells which clip really
// played.
TEST_F(AnimTest, ClipsComeByNameFromASharedRecordOrWrittenInPlace) {
    // Written before the controller that refers to it, because a reference to a record that does
    // not exist makes the load fail, as the missing_clip_record case shows.
    Write("clips/reach", R"({"record": "AnimationClip", "name": "reach", "length": 1,
        "channels": [{"path": "ArmL", "property": "Position", "keys": [[0, 2, 0, 0]]}]})");
    const AnimatorController* c = Load(
        "sources",
        ControllerJson(
            "", R"(
        {"name": "ByName", "clip": "own"},
        {"name": "Shared", "clip": {"asset": "anim/clips/reach"}},
        {"name": "InPlace", "clip": {"length": 1, "channels": [{"path": "ArmL", "property": "Position", "keys": [[0, 3, 0, 0]]}]}})",
            "",
            R"({"name": "own", "length": 1, "channels": [{"path": "ArmL", "property": "Position", "keys": [[0, 1, 0, 0]]}]})"));
    // The assertion stops the test here, with the collected errors as its message, before a null
    // controller reaches the animator.
    ASSERT_NE(c, nullptr) << Lines(LogLevel::Error);
    Animator* a = MakeCharacter(c);
    const std::pair<const char*, float> cases[] = {{"ByName", 1}, {"Shared", 2}, {"InPlace", 3}};
    for (auto [state, x] : cases) {
        // Play picks the state and the step applies its pose. With a single key at time 0 the
        // value is the same at 0.1 s, so x is exactly the key's number. The states run on one
        // model, which also shows that positions do not add up: Shared gives 2, not 1 + 2.
        a->Play(state);
        world.Step(0.1f);
        EXPECT_NEAR(Part("ArmL").localPosition().x, x, 1e-5f) << state;
    }
    EXPECT_EQ(Lines(LogLevel::Error), "");
}

TEST_F(AnimTest, AScenePlacesAnAnimatorWithItsControllerAndCopiesKeepIt) {
    // The scene text below names this asset, so the file has to exist before the scene is loaded.
    Write("good", kGood);
    bool loaded = world.LoadSceneFromText("Town", R"({"objects": [
        {"name": "Walker", "children": [{"name": "Model",
            "components": [{"type": "Animator", "controller": {"asset": "anim/good"}, "speed": 2}]}]}]})",
                                          LoadSceneMode::Single);
    ASSERT_TRUE(loaded) << Lines(LogLevel::Error);
    GameObject* walker = world.Find("Walker");
    Animator* a = walker->GetComponentInChildren<Animator>();
    ASSERT_NE(a, nullptr);
    // Pointer equality: the scene and a direct lookup share one loaded controller.
    EXPECT_EQ(a->runtimeAnimatorController(), world.GetAsset<AnimatorController>("anim/good"));
    EXPECT_FLOAT_EQ(a->speed, 2);
    // No step has run yet, so the default state is already current once the scene is loaded.
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");

    GameObject* copy = world.Instantiate(*walker);
    Animator* b = copy->GetComponentInChildren<Animator>();
    ASSERT_NE(b, nullptr);
    // The copy points at the same controller asset; only the playing state and the parameters
    // belong to each animator.
    EXPECT_EQ(b->runtimeAnimatorController(), a->runtimeAnimatorController());
    // 1 is above the threshold of 0.5, so one step takes the copy to Run. The original's Speed was
    // never set, so it has to stay in Idle; a parameter store kept in the shared controller would
    // move both.
    b->SetFloat("Speed", 1);
    world.Step(0.1f);
    EXPECT_EQ(b->GetCurrentStateName(), "Run");
    EXPECT_EQ(a->GetCurrentStateName(), "Idle") << "each copy has parameters of its own";
}

// One broken file. The name serves as file name, asset name and trace label, so it has to be
// unique within the test; why is matched as a substring, leaving the rest of the message free to
// change.
struct BadController {
    const char* name;
    const char* text;
    const char* why; // part of the error line
};

// Controllers that read as records but cannot be played.
const BadController kUnplayable[] = {
    {"unknown_target", R"({"record": "AnimatorController", "states": [{"name": "A"}],
        "transitions": [{"from": "A", "to": "Jump", "hasExitTime": true}]})",
     "transition 0 (A -> Jump): no state \"Jump\""},
    {"unknown_source", R"({"record": "AnimatorController", "states": [{"name": "A"}],
        "transitions": [{"from": "Fly", "to": "A", "hasExitTime": true}]})",
     "transition 0 (Fly -> A): no state \"Fly\""},
    {"unknown_parameter", R"({"record": "AnimatorController", "parameters": [{"name": "Speed"}],
        "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Sped", "mode": "Greater"}]}]})",
     "condition 0: no parameter \"Sped\""},
    {"mode_for_float", R"({"record": "AnimatorController", "parameters": [{"name": "Speed", "type": "Float"}],
        "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Speed", "mode": "Equals"}]}]})",
     "Equals does not suit the Float parameter \"Speed\""},
    {"mode_for_trigger",
     R"({"record": "AnimatorController", "parameters": [{"name": "Push", "type": "Trigger"}],
        "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Push", "mode": "IfNot"}]}]})",
     "IfNot does not suit the Trigger parameter \"Push\""},
    {"unknown_default",
     R"({"record": "AnimatorController", "states": [{"name": "A"}], "defaultState": "Idle"})",
     "defaultState: no state \"Idle\""},
    {"twice", R"({"record": "AnimatorController", "states": [{"name": "A"}, {"name": "A"}]})",
     "state \"A\" is declared twice"},
    {"no_states", R"({"record": "AnimatorController", "states": []})", "no states"},
    {"missing_clip", R"({"record": "AnimatorController", "states": [{"name": "Run", "clip": "runn"}],
        "clips": [{"name": "run"}]})",
     "state \"Run\": no clip \"runn\""},
    {"keys_out_of_order", R"({"record": "AnimatorController", "states": [{"name": "A", "clip": "a"}],
        "clips": [{"name": "a", "channels": [{"path": "Body", "keys": [[0.5, 0, 0, 0], [0.2, 0, 1, 0]]}]}]})",
     "key 1 comes before the key ahead of it"},
    {"event_outside", R"({"record": "AnimatorController", "states": [{"name": "A", "clip": "a"}],
        "clips": [{"name": "a", "length": 1, "events": [{"time": 1.5, "function": "Ping"}]}]})",
     "event 0 (Ping) at 1.5 s lies outside the clip"},
    {"always_firing", R"({"record": "AnimatorController", "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B"}]})",
     "no conditions and no exit time"},
    {"negative_fade", R"({"record": "AnimatorController", "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "hasExitTime": true, "duration": -1}]})",
     "duration must be 0 s or more"},
};

// Files that do not even read as a controller.
const BadController kUnreadable[] = {
    {"bad_json", R"({"record": "AnimatorController", "states": [{"name": "A"})", "not valid JSON"},
    {"misspelt_key", R"({"record": "AnimatorController", "states": [{"name": "A"}], "transitons": []})",
     "has no field \"transitons\""},
    {"wrong_value", R"({"record": "AnimatorController", "states": [{"name": "A", "speed": "fast"}]})",
     "speed: expected a number"},
    {"unknown_type", R"({"record": "AnimatorController", "parameters": [{"name": "p", "type": "Double"}],
        "states": [{"name": "A"}]})",
     "\"Double\" is not one of Float, Int, Bool, Trigger"},
    {"short_key", R"({"record": "AnimatorController", "states": [{"name": "A", "clip": "a"}],
        "clips": [{"name": "a", "channels": [{"path": "Body", "keys": [[0, 1]]}]}]})",
     "a key is [time, x, y, z]"},
    {"missing_clip_record",
     R"({"record": "AnimatorController", "states": [{"name": "A", "clip": {"asset": "anim/nothing"}}]})",
     "dangling reference"},
};

// These files load, so the pointer is not null, and the refusal comes from Check and from the
// animator that is given the controller. The animator must then have no current state and leave
// the model's parts alone.
TEST_F(AnimTest, AControllerThatCannotBePlayedIsRefusedWithTheReasonAndTheAnimatorStaysStill) {
    for (const BadController& b : kUnplayable) {
        SCOPED_TRACE(b.name);
        // Without this, an error line from an earlier case could satisfy the searches below.
        logs.clear();
        const AnimatorController* c = Load(b.name, b.text);
        ASSERT_NE(c, nullptr) << Lines(LogLevel::Error);
        Animator* a = MakeCharacter(c);
        // Moved off the origin so that a pose written by a refused clip would show. In
        // keys_out_of_order, for example, the first key would put Body at height 0.
        Part("Body").SetLocalPosition({0, 1, 0});
        // Gives the broken transitions a reason to fire: were mode_for_trigger or
        // unknown_parameter played after all, the inputs they are about would be set.
        a->SetFloat("Speed", 1);
        a->SetTrigger("Push");
        world.Step(0.1f);
        std::string errors = Lines(LogLevel::Error);
        // The quotes around the whole asset name make sure the message names this controller
        // exactly, not one whose name merely begins the same way.
        EXPECT_NE(errors.find(Cat("\"anim/", b.name, "\"")), std::string::npos) << errors;
        EXPECT_NE(errors.find(b.why), std::string::npos) << errors;
        // The reason can also be asked for directly, and it has to contain the same text that was
        // logged.
        EXPECT_NE(c->Check().find(b.why), std::string::npos);
        // An empty name means that no state was entered, not even the default one.
        EXPECT_EQ(a->GetCurrentStateName(), "");
        ExpectNear(Part("Body").localPosition(), {0, 1, 0});
        // Removes this case's character, flushing at once, so that its animator is gone before the
        // next case steps the same world.
        world.Destroy(character);
        world.FlushDestroyed();
    }
}

// Here the load itself gives null, unlike the unplayable controllers above, so there is nothing to
// hand to an animator and no character is made.
TEST_F(AnimTest, AFileThatDoesNotReadAsAControllerIsNotLoaded) {
    for (const BadController& b : kUnreadable) {
        SCOPED_TRACE(b.name);
        logs.clear();
        EXPECT_EQ(Load(b.name, b.text), nullptr);
        std::string errors = Lines(LogLevel::Error);
        // The error has to name the file being loaded as well as the cause. For
        // missing_clip_record that means anim/missing_clip_record, not just the absent
        // anim/nothing.
        EXPECT_NE(errors.find(Cat("anim/", b.name)), std::string::npos) << errors;
        EXPECT_NE(errors.find(b.why), std::string::npos) << errors;
    }
}

TEST_F(AnimTest, ABrokenControllerIsReportedOnceHoweverManyUseIt) {
    // The first unplayable case, a transition to a state that does not exist. One pointer is
    // shared by three animators, so a report made per animator would count 3.
    const AnimatorController* c = Load(kUnplayable[0].name, kUnplayable[0].text);
    for (int i = 0; i < 3; ++i)
        MakeCharacter(c);
    // The step covers reports made while playing as well as those made when the controller was
    // set.
    world.Step(0.1f);
    EXPECT_EQ(CountLines("cannot be played"), 1);
}

TEST_F(AnimTest, ASceneThatNamesAnUnreadableControllerIsRefusedWithoutACrash) {
    // The text breaks off inside the states array, so it is not valid JSON and no controller can
    // come of it.
    Write("broken", "{\"record\": \"AnimatorController\", \"states\": [");
    bool loaded = world.LoadSceneFromText("Town", R"({"objects": [{"name": "Walker",
        "components": [{"type": "Animator", "controller": {"asset": "anim/broken"}}]}]})",
                                          LoadSceneMode::Single);
    EXPECT_FALSE(loaded);
    // The message has to name both ends of the failed reference: the asset that could not be read
    // and the component field that asked for it.
    std::string errors = Lines(LogLevel::Error);
    EXPECT_NE(errors.find("anim/broken"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Animator.controller"), std::string::npos) << errors;
    // Nothing is checked after this step; the test passes by getting through it, which shows that
    // the refused scene left nothing behind that crashes when the world runs.
    world.Step(0.1f);
}

} // namespace
} // namespace animtest
