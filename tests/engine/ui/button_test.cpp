// Buttons and toggles: taps from the touch list, operations bound by name in scene files.
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vector2;
using testui::Counter;

// Drives buttons and toggles with made-up fingers and reads the outcome from a Counter component,
// whose methods the scene's bindings call by name. In the shared scene the Play button calls two
// operations, one with a fixed argument, and the Sound toggle passes on its new state. A test
// loads a scene, feeds touch events and steps, because the widgets react during a Step. Some tests
// call the widgets directly instead, and broken bindings are followed through the count of errors
// in the log.
constexpr const char* kScreen = R"(
  {"name": "Logic", "components": [{"type": "Counter"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [400, 160]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "Logic", "component": "Counter"}, "method": "Click"},
                                     {"target": {"ref": "Logic"}, "method": "SetNumber", "argument": 7}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "PLAY"}]}]},
    {"name": "Sound", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 400], "sizeDelta": [160, 160]},
      {"type": "Image"},
      {"type": "Toggle", "checkmark": {"ref": "Canvas/Sound/Check"},
       "onValueChanged": [{"target": {"ref": "Logic", "component": "Counter"}, "method": "SetFlag"}]}],
     "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}
  ]})";

class ButtonTest : public testui::UiFixture {
protected:
    Counter* logic() { return Get<Counter>("Logic"); }
    // A finger that goes down at one point and lifts at another, a frame apart.
    void Tap(Vector2 down, Vector2 up, int finger = 1) {
        // A Step after each event gives the widgets the press, the move and the lift in separate
        // frames. The extra Step at the end keeps the next tap apart from this one.
        touch.FingerDown(0, finger, down, 0);
        Step();
        touch.FingerMove(0, finger, up, 0.05);
        Step();
        touch.FingerUp(0, finger, up, 0.1);
        Step();
        Step();
    }
    // The centres of the two widgets in touch coordinates. The canvas centre is at 540, 960, so an
    // anchored y of -400 gives 560 here and 400 gives 1360.
    static constexpr Vector2 kPlay{540, 560};
    static constexpr Vector2 kSound{540, 1360};
};

TEST_F(ButtonTest, ATapCallsTheBoundOperationsInOrder) {
    ASSERT_TRUE(Load(kScreen));
    EXPECT_EQ(world->log().count(engine::LogLevel::Error), 0);
    // The button is 400 by 160 around 540, 560, so it spans 340 to 740 and 480 to 640. The lift at
    // 640, 580 is still inside.
    Tap(kPlay, kPlay + Vector2(100, 20)); // moves, but lifts on the button: still a click
    EXPECT_EQ(logic()->clicks, 1);
    // The 7 is the argument written in the scene for the second binding.
    EXPECT_EQ(logic()->lastNumber, 7);
}

TEST_F(ButtonTest, NoClickWhenTheFingerLeavesNotInteractableOrCanceled) {
    ASSERT_TRUE(Load(kScreen));
    auto* play = Get<engine::Button>("Canvas/Play");
    // A y of 100 is well below the button's lower edge at 480. Press and lift both have to be on
    // the button, so neither of these two taps counts.
    Tap(kPlay, {540, 100}); // lifted off the button
    Tap({540, 100}, kPlay); // started elsewhere
    EXPECT_EQ(logic()->clicks, 0);
    play->interactable = false;
    Tap(kPlay, kPlay);
    EXPECT_EQ(logic()->clicks, 0);
    play->interactable = true;
    touch.FingerDown(0, 1, kPlay, 0);
    Step();
    EXPECT_TRUE(play->pressed());
    // A cancel has to release the button without a click, although the finger never left it.
    touch.CancelAll(); // the window lost focus
    Step();
    EXPECT_FALSE(play->pressed());
    EXPECT_EQ(logic()->clicks, 0);
}

TEST_F(ButtonTest, ATurnedOffButtonObjectTakesNoTap) {
    ASSERT_TRUE(Load(kScreen));
    world->Find("Canvas/Play")->SetActive(false);
    Tap(kPlay, kPlay);
    EXPECT_EQ(logic()->clicks, 0);
}

TEST_F(ButtonTest, ToggleFlipsAndTellsItsNewState) {
    ASSERT_TRUE(Load(kScreen));
    auto* sound = Get<engine::Toggle>("Canvas/Sound");
    auto* check = Get<engine::Image>("Canvas/Sound/Check");
    EXPECT_FALSE(check->visible()) << "off: the checkmark is hidden";
    Tap(kSound, kSound);
    EXPECT_TRUE(sound->isOn);
    EXPECT_TRUE(logic()->lastFlag);
    EXPECT_TRUE(check->visible());
    Tap(kSound, kSound);
    EXPECT_FALSE(logic()->lastFlag);
    // One call for each tap: the first passed true, the second false.
    EXPECT_EQ(logic()->flags, 2);
    // Set from code: told when it changes, silent otherwise.
    sound->SetIsOn(false);
    // The second tap left the toggle off, so SetIsOn(false) above changes nothing and calls
    // nothing. This call does change the state and the checkmark, yet flags has to stay at 2.
    sound->SetIsOnWithoutNotify(true);
    EXPECT_EQ(logic()->flags, 2);
    EXPECT_TRUE(check->visible());
}

TEST_F(ButtonTest, TwoFingersOnTwoWidgetsBothCount) {
    ASSERT_TRUE(Load(kScreen));
    // Both fingers go down in one frame and lift in one frame. Their ids, 1 and 2, tie each lift
    // to its own press.
    touch.FingerDown(0, 1, kPlay, 0);
    touch.FingerDown(0, 2, kSound, 0);
    Step();
    touch.FingerUp(0, 1, kPlay, 0.1);
    touch.FingerUp(0, 2, kSound, 0.1);
    Step();
    EXPECT_EQ(logic()->clicks, 1);
    EXPECT_EQ(logic()->flags, 1);
}

TEST_F(ButtonTest, BrokenBindingsAreReportedAndSkipped) {
    ASSERT_TRUE(Load(R"(
      {"name": "Logic", "components": [{"type": "Counter"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [
          {"target": {"ref": "Logic"}, "method": "Explode"},
          {"target": null, "method": "Click"},
          {"target": {"ref": "Logic"}, "method": "Click"}]}]}]})"));
    // Two of the three bindings are broken, one by an unknown method and one by a null target.
    // They cost an error each, but the scene still loads.
    EXPECT_EQ(world->log().count(engine::LogLevel::Error), 2) << "checked once when the button wakes";
    Get<engine::Button>("Canvas/B")->Click();
    EXPECT_EQ(logic()->clicks, 1) << "the good binding still runs";
    // The click reports the two broken bindings again: 2 from waking and 2 from this click.
    EXPECT_EQ(world->log().count(engine::LogLevel::Error), 4);
}

TEST_F(ButtonTest, ABoundTargetThatIsDestroyedIsSkipped) {
    ASSERT_TRUE(Load(kScreen));
    world->Destroy(world->Find("Logic"));
    // Completes the destruction before the click, so the bindings meet a target that is really
    // gone.
    world->FlushDestroyed();
    Get<engine::Button>("Canvas/Play")->Click();
    EXPECT_GE(world->log().count(engine::LogLevel::Error), 1);
}

TEST_F(ButtonTest, ASceneWithABadArgumentDoesNotLoad) {
    // An array cannot be SetNumber's argument. Unlike an unknown method name, which is logged and
    // skipped, this makes the whole load fail.
    EXPECT_FALSE(Load(R"(
      {"name": "Logic", "components": [{"type": "Counter"}]},
      {"name": "B", "components": [{"type": "Button", "onClick": [{"target": {"ref": "Logic"}, "method": "SetNumber", "argument": [1]}]}]})"));
    EXPECT_GE(world->log().count(engine::LogLevel::Error), 1);
}

TEST_F(ButtonTest, APressedButtonIsTintedAndPressedDown) {
    ASSERT_TRUE(Load(kScreen));
    engine::RenderWorld rw;
    engine::SpriteList before, during;
    ui.BuildDrawList(rw, before);
    touch.FingerDown(0, 1, kPlay, 0);
    Step();
    ui.BuildDrawList(rw, during);
    // With equal counts the same index means the same vertex in both lists, which the comparisons
    // below rely on.
    ASSERT_EQ(before.vertices.size(), during.vertices.size());
    auto extent = [](const engine::SpriteList& l, size_t first, size_t count) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = first; i < first + count; ++i) {
            lo = std::min(lo, l.vertices[i].x);
            hi = std::max(hi, l.vertices[i].x);
        }
        return hi - lo;
    };
    // The first six vertices are the Play button's image.
    EXPECT_NEAR(extent(before, 0, 6), 400, 0.01f);
    // Pressed, the image is drawn at 95 percent of its size: 400 becomes 380.
    EXPECT_NEAR(extent(during, 0, 6), 400 * 0.95f, 0.01f);
    EXPECT_LT(during.vertices[0].r, before.vertices[0].r) << "pressed colour is darker";
}

} // namespace
