// Walking buttons with keys and a pad: the focus moves to the nearest button that way, starts on the
// screen's main button, skips buttons a window covers, walks on while a direction is held, and Enter
// presses the focused one.
#include "engine/input/key_pad_input.h"
#include "engine/ui/ui_focus.h"
#include "tests/engine/ui/ui_fixture.h"

#include <cmath>
#include <functional>
#include <string>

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

// The UI fixture with the keys and the focus attached, and a screen of `objects`.
class KeysOnAScreen : public testui::UiFixture {
protected:
    // Needs the world that UiFixture::SetUp builds. A failed ASSERT_TRUE returns from this
    // function alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Open(const std::string& objects) {
        keys.Attach(*world);
        focus.Attach(*world);
        ASSERT_TRUE(Load(objects));
    }
    // Detaches in the reverse order of Open, before the base class takes down the touch input and
    // the UI service. The world belongs to the base, so it outlives both members here.
    void TearDown() override {
        focus.Detach();
        keys.Detach();
        UiFixture::TearDown();
    }
    // The empty string stands for no focus, so tests compare with "" instead of checking a
    // pointer.
    std::string Focused() const { return focus.focused() ? focus.focused()->gameObject().name : ""; }

    engine::KeyPadInput keys;
    engine::UiFocus focus;
};

class FocusTest : public KeysOnAScreen {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Open(kScreen));
    }
    // The key goes down and up in separate frames, so the press is seen held for one frame. That
    // is far shorter than the repeat delay: one Press moves the focus one step at most.
    void Press(Key k) {
        keys.KeyDown(k);
        Step();
        keys.KeyUp(k);
        Step();
    }
    int Clicks(const char* who) { return Get<Counter>(who)->clicks; }
};

// Right takes the first focus through its firstFocus flag, although Left comes before it in the
// scene. That first Down shows the focus without moving it.
TEST_F(FocusTest, TheArrowsWalkToTheNearestButtonThatWay) {
    Press(Key::Down);
    EXPECT_EQ(Focused(), "Right") << "the screen's first button takes the focus first";
    struct Step {
        Key key;
        const char* to;
    };
    // Each row starts where the one before ended. The second Left has no button further that way
    // and stays. Down from Top (x -250) picks Left (x -300) over Right (x 300). The last row shows
    // that a button far below still counts as lying to the right.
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
    // The focus already shows on Right, so this press counts as a click, and Space does the same
    // as Enter.
    Press(Key::Space);
    EXPECT_EQ(Clicks("R"), 1);
    keys.PadButtonDown(0, engine::PadButton::A);
    Step();
    keys.PadButtonUp(0, engine::PadButton::A);
    Step();
    EXPECT_EQ(Clicks("R"), 2);
}

// Cover is 500 by 400 about the same centre as the 300 by 160 Right, so it hides the whole button.
TEST_F(FocusTest, AButtonUnderAWindowCannotTakeTheFocusAndATouchClearsIt) {
    Press(Key::Up);
    ASSERT_EQ(Focused(), "Right");
    world->Find("Canvas")->transform().Find("Cover")->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(Focused(), "") << "covered, it lets go of the focus";
    Press(Key::Right);
    EXPECT_NE(Focused(), "Right");
    world->Find("Canvas/Cover")->SetActive(false);
    // Two presses get there from any start: with no focus the first one shows it and the second
    // walks, and once on Right another press has nowhere further to go.
    Press(Key::Right);
    Press(Key::Right);
    EXPECT_EQ(Focused(), "Right");
    // The point is clear of the buttons, as Top ends at y 1610, so the focus goes because of the
    // touch itself and not because another button was pressed.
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

// With Left and Top off and Cover still hidden, Right is the one button left, so the first Enter
// clicks it at once instead of just showing the focus.
TEST_F(FocusTest, TheOnlyButtonOnTheScreenIsPressedWithoutWalking) {
    world->Find("Canvas/Left")->SetActive(false);
    world->Find("Canvas/Top")->SetActive(false);
    Press(Key::Enter);
    EXPECT_EQ(Clicks("R"), 1);
}

// Eight buttons in a column, B0 at the top.
std::string Column() {
    std::string s;
    for (int i = 0; i < 8; ++i) {
        // Centres run from y 700 for B0 down to -700 for B7. At 200 apart and 150 high, neighbours
        // leave a gap of 50.
        s += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
             R"(", "components": [{"type": "RectTransform", "anchoredPosition": [0, )" +
             std::to_string(700 - 200 * i) +
             R"(], "sizeDelta": [400, 150]}, {"type": "Image"}, {"type": "Button"}]})";
    }
    return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + s + "]}";
}

class FocusRepeat : public KeysOnAScreen {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Open(Column()));
        // With the focus already set, the first frame of a hold moves to B1 instead of being spent
        // on showing the focus.
        focus.SetFocus(Get<engine::Selectable>("Canvas/B0"));
    }
    // Rounds to the nearest whole number of frames, so a quotient such as 11.99 for 0.2 s gives 12
    // frames and is not cut to 11.
    void Frames(float seconds, float dt = 1.0f / 60) {
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i)
            world->Step(dt);
    }
};

TEST_F(FocusRepeat, AHeldDirectionWalksOnAfterADelayThenInSteadySteps) {
    // With a delay of 0.45 s and 0.12 s between steps, a hold of 1 s walks at 0, 0.45, 0.57, 0.69, 0.81
    // and 0.93 s: six buttons, whatever the frame rate.
    ASSERT_FLOAT_EQ(focus.repeatDelay, 0.45f);
    ASSERT_FLOAT_EQ(focus.repeatInterval, 0.12f);
    struct Holder {
        const char* what;
        std::function<void(bool)> hold;
    };
    const Holder holders[] = {
        {"the down arrow", [&](bool down) { down ? keys.KeyDown(Key::Down) : keys.KeyUp(Key::Down); }},
        {"S", [&](bool down) { down ? keys.KeyDown(Key::S) : keys.KeyUp(Key::S); }},
        {"the D-pad",
         [&](bool down) {
             down ? keys.PadButtonDown(0, engine::PadButton::DPadDown)
                  : keys.PadButtonUp(0, engine::PadButton::DPadDown);
         }},
        {"the stick", [&](bool down) { keys.PadStickY(0, down ? 30000 : 0); }},
    };
    struct Case {
        float seconds, dt;
        const char* to;
    };
    // 0.4 s ends before the delay, so just the first step counts; 0.5 s takes in the one at 0.45
    // s. The full second ends on B6 and not on the last button, so a seventh step would show as
    // B7.
    const Case cases[] = {{1.0f / 60, 1.0f / 60, "B1"}, {0.4f, 1.0f / 60, "B1"}, {0.5f, 1.0f / 60, "B2"},
                          {1.0f, 1.0f / 60, "B6"},      {1.0f, 1.0f / 30, "B6"}, {1.0f, 1.0f / 144, "B6"}};
    for (const Holder& h : holders)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << h.what << " held " << c.seconds << " s at "
                                              << std::lround(1 / c.dt) << " frames a second");
            focus.SetFocus(Get<engine::Selectable>("Canvas/B0"));
            h.hold(true);
            Frames(c.seconds, c.dt);
            h.hold(false);
            EXPECT_EQ(Focused(), c.to);
            // A second without the key is longer than the delay, so a repeat that outlived the
            // release would move the focus.
            Frames(1.0f, c.dt);
            EXPECT_EQ(Focused(), c.to) << "let go, it stays";
        }
}

TEST_F(FocusRepeat, OnlyTheDirectionPressedLastRepeats) {
    focus.SetFocus(Get<engine::Selectable>("Canvas/B4"));
    keys.KeyDown(Key::Down);
    Frames(0.2f);
    EXPECT_EQ(Focused(), "B5");
    keys.KeyDown(Key::Up); // both held now
    // Up steps to B4, B3 and B2 at 0, 0.45 and 0.57 s; the next would come at 0.69 s, after this
    // hold ends.
    Frames(0.6f);
    EXPECT_EQ(Focused(), "B2") << "up from B5 at once, then after 0.45 s and 0.57 s";
    keys.KeyUp(Key::Up);
    Frames(1.0f);
    EXPECT_EQ(Focused(), "B2") << "the arrow still held was not pressed again: it does not take over";
    keys.KeyUp(Key::Down);
}

TEST_F(FocusRepeat, ASlowFrameBringsOneStepAndNoBurstAfterIt) {
    // Raises the limit on a frame's time above the 1.5 s stall below, so the stall is not cut
    // short.
    world->SetMaxDeltaTime(2.0f);
    keys.KeyDown(Key::Down);
    world->Step(1.0f / 60);
    ASSERT_EQ(Focused(), "B1");
    world->Step(1.5f); // a stall: a dozen steps' worth
    EXPECT_EQ(Focused(), "B2");
    Frames(0.1f);
    EXPECT_EQ(Focused(), "B2") << "the next step is a whole interval off";
    // Together with the 0.1 s before, 0.15 s have passed since the stall: more than one interval
    // of 0.12 s, less than two.
    Frames(0.05f);
    EXPECT_EQ(Focused(), "B3");
    keys.KeyUp(Key::Down);
}

TEST_F(FocusRepeat, AKeyHeldWhileTheGameSteersDoesNotWalkTheButtonsOfAWindowThatOpens) {
    focus.walking = false;
    // The key goes down while walking is off, so switching it on later brings no new press to
    // start a walk from.
    keys.KeyDown(Key::Down);
    Frames(0.2f);
    focus.walking = true; // a window opens with the key still held
    focus.SetFocus(Get<engine::Selectable>("Canvas/B0"));
    Frames(1.0f);
    EXPECT_EQ(Focused(), "B0");
    keys.KeyUp(Key::Down);
}

} // namespace
