// Walking buttons with keys and a pad: the focus moves to the nearest button that way, starts on the
// screen's main button, skips buttons a window covers, and Enter presses the focused one.
#include "engine/input/key_pad_input.h"
#include "engine/ui/ui_focus.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Key;
using testui::Counter;

// Three counters' buttons: Left and Right side by side at the bottom, Top above them; Cover is a
// window over Right unless it is hidden.
constexpr const char* kScreen = R"(
  {"name": "L", "components": [{"type": "Counter"}]},
  {"name": "R", "components": [{"type": "Counter"}]},
  {"name": "T", "components": [{"type": "Counter"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Left", "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, -400], "sizeDelta": [300, 160]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "L", "component": "Counter"}, "method": "Click"}]}]},
    {"name": "Right", "components": [
      {"type": "RectTransform", "anchoredPosition": [300, -400], "sizeDelta": [300, 160]}, {"type": "Image"},
      {"type": "Button", "firstFocus": true, "onClick": [{"target": {"ref": "R", "component": "Counter"}, "method": "Click"}]}]},
    {"name": "Top", "components": [
      {"type": "RectTransform", "anchoredPosition": [-250, 500], "sizeDelta": [500, 300]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "T", "component": "Counter"}, "method": "Click"}]}]},
    {"name": "Cover", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [300, -400], "sizeDelta": [500, 400]}, {"type": "Image"}]}
  ]})";

class FocusTest : public testui::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        keys.Attach(*world);
        focus.Attach(*world);
        ASSERT_TRUE(Load(kScreen));
    }
    void TearDown() override {
        focus.Detach();
        keys.Detach();
        UiFixture::TearDown();
    }
    void Press(Key k) {
        keys.KeyDown(k);
        Step();
        keys.KeyUp(k);
        Step();
    }
    std::string Focused() const { return focus.focused() ? focus.focused()->gameObject().name : ""; }
    int Clicks(const char* who) { return Get<Counter>(who)->clicks; }

    engine::KeyPadInput keys;
    engine::UiFocus focus;
};

TEST_F(FocusTest, TheArrowsWalkToTheNearestButtonThatWay) {
    Press(Key::Down);
    EXPECT_EQ(Focused(), "Right") << "the screen's first button takes the focus first";
    struct Step {
        Key key;
        const char* to;
    };
    const Step walk[] = {{Key::Left, "Left"}, {Key::Left, "Left"}, {Key::Up, "Top"},     {Key::Down, "Left"},
                         {Key::D, "Right"},   {Key::W, "Top"},     {Key::Right, "Right"}};
    for (const Step& s : walk) {
        Press(s.key);
        EXPECT_EQ(Focused(), s.to);
    }
    EXPECT_EQ(Clicks("L") + Clicks("R") + Clicks("T"), 0) << "walking presses nothing";
}

TEST_F(FocusTest, EnterPressesTheFocusedButtonOrFirstShowsWhereItWouldGo) {
    Press(Key::Enter);
    EXPECT_TRUE(focus.pressUnclaimed() || Focused() == "Right");
    EXPECT_EQ(Focused(), "Right");
    EXPECT_EQ(Clicks("R"), 0) << "with several buttons the first press only shows the focus";
    Press(Key::Space);
    EXPECT_EQ(Clicks("R"), 1);
    keys.PadButtonDown(0, engine::PadButton::A);
    Step();
    keys.PadButtonUp(0, engine::PadButton::A);
    Step();
    EXPECT_EQ(Clicks("R"), 2);
}

TEST_F(FocusTest, AButtonUnderAWindowCannotTakeTheFocusAndATouchClearsIt) {
    Press(Key::Up);
    ASSERT_EQ(Focused(), "Right");
    world->Find("Canvas")->transform().Find("Cover")->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(Focused(), "") << "covered, it lets go of the focus";
    Press(Key::Right);
    EXPECT_NE(Focused(), "Right");
    world->Find("Canvas/Cover")->SetActive(false);
    Press(Key::Right);
    Press(Key::Right);
    EXPECT_EQ(Focused(), "Right");
    touch.FingerDown(0, 1, {100, 1800}, 0);
    Step();
    touch.FingerUp(0, 1, {100, 1800}, 0.1);
    Step();
    EXPECT_EQ(Focused(), "") << "a touch player sees no ring";
}

TEST_F(FocusTest, WhileTheGameSteersTheKeysWalkAndPressNothing) {
    focus.walking = false;
    Press(Key::Left);
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "");
    EXPECT_EQ(Clicks("L") + Clicks("R") + Clicks("T"), 0);
}

TEST_F(FocusTest, TheOnlyButtonOnTheScreenIsPressedWithoutWalking) {
    world->Find("Canvas/Left")->SetActive(false);
    world->Find("Canvas/Top")->SetActive(false);
    Press(Key::Enter);
    EXPECT_EQ(Clicks("R"), 1);
}

} // namespace
