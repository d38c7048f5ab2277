// Keys and a gamepad playing the game's own session, fed to the key and pad state between frames as
// the window feeds it: holding right starts the stage from the main screen, in play the keys and the
// stick walk the player as the touch joystick does, the pause window stops the game's time, and the
// buttons of every screen can be walked and pressed without a pointer.
#include "engine/input/key_pad_input.h"
#include "engine/input/touch_input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_focus.h"
#include "game/audio/sound_manager.h"
#include "game/characters/character_stats.h"
#include "game/characters/player_controller.h"
#include "game/flow/session_fixture.h"
#include "game/ui/joystick_view.h"
#include "game/ui/pause_menu.h"
#include "game/ui/window_manager.h"

#include <cmath>
#include <functional>

using namespace gametest;

namespace {

// Fixture that leaves a test on the main screen with the fade over, then offers helpers that work
// in whole frames. Frames run at 60 a second, so Frames(6) is a tenth of a second and Frames(30)
// half a second.
class KeysPlay : public SessionTest {
protected:
    void SetUp() override {
        // Stage 1 with the tutorial already seen (unless a test wants it), so play starts after the intro.
        ASSERT_NO_FATAL_FAILURE(
            StartSession(Headless(), SaveData{.openStage = 1, .tutorialDone = !withTutorial_}));
        ASSERT_TRUE(StepUntil([] { return gm() && gm()->State() == GameState::Start; }, 10));
        Frames(60); // the main screen's fade-in is over
        keys_ = world().service<engine::KeyPadInput>();
        ASSERT_NE(keys_, nullptr);
    }

    static bool InPlay() { return GameManager::GM() && GameManager::GM()->State() == GameState::Play; }
    static bool InStage() { return GameManager::GM() && GameManager::isStage; }
    // Right stays down until the stage is reached and is let go there; still held, it would steer
    // the player once play begins. The two waits are separate because being in a stage comes
    // before the Play state, with the intro or tutorial between them.
    void HoldRightToPlay() {
        keys_->KeyDown(engine::Key::Right);
        ASSERT_TRUE(StepUntil([] { return InStage(); }, 3));
        keys_->KeyUp(engine::Key::Right);
        ASSERT_TRUE(StepUntil([] { return InPlay(); }, 20));
        Frames(2); // the play screen has caught up
    }
    // Null when there is no manager or no player yet, so call it after HoldRightToPlay.
    PlayerController* Player() {
        GameManager* gm = GameManager::GM();
        return gm && gm->player ? gm->player->GetComponent<PlayerController>() : nullptr;
    }

    // A key pressed and let go: down before one frame, up before the next.
    void Press(engine::Key k) {
        keys_->KeyDown(k);
        Frames(1);
        keys_->KeyUp(k);
        Frames(1);
    }
    engine::UiFocus* Focus() { return world().service<engine::UiFocus>(); }
    std::string FocusedName() {
        engine::Selectable* s = Focus()->focused();
        return s ? s->gameObject().name : "";
    }
    // Presses the arrow until the named button has the focus (at most a few times).
    bool WalkTo(engine::Key arrow, const std::string& name) {
        // The name is tested before a press, so a button that already has the focus costs none.
        // After 8 presses the walk gives up and returns false instead of looping forever.
        for (int i = 0; i < 8 && FocusedName() != name; ++i)
            Press(arrow);
        return FocusedName() == name;
    }
    PauseMenu* Menu() { return world().FindObjectOfType<PauseMenu>(); }
    static Windows Shown() { return WindowManager::Instance()->currentWindow(); }

    engine::KeyPadInput* keys_ = nullptr;
    // SetUp reads this when it writes the save, so it has to be set earlier, in a derived
    // fixture's constructor.
    bool withTutorial_ = false;
};

class KeysPlayFirstTime : public KeysPlay {
protected:
    KeysPlayFirstTime() { withTutorial_ = true; }
};

TEST_F(KeysPlay, HoldingRightOnTheMainScreenStartsTheStageAndATapOfItDoesNot) {
    keys_->KeyDown(engine::Key::Right); // a tap: a tenth of a second
    Frames(6);
    keys_->KeyUp(engine::Key::Right);
    Frames(120);
    EXPECT_FALSE(InStage());
    EXPECT_EQ(GameManager::GM()->State(), GameState::Start);
    HoldRightToPlay();
    EXPECT_EQ(GameManager::GM()->lastOpenedStage, 1);
}

TEST_F(KeysPlay, KeysAndTheStickWalkThePlayerAsTheTouchJoystickDoes) {
    HoldRightToPlay();
    PlayerController* pc = Player();
    ASSERT_NE(pc, nullptr);
    Frames(30);
    const float speed = pc->stats->speed;
    // With a speed of 0 the expected distance and its tolerance would both be 0, and a player who
    // stood still would pass that check.
    ASSERT_GT(speed, 0);
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
        engine::Vector3 way; // where the player walks, on the ground
        float speedShare;
    };
    const float d = std::sqrt(0.5f);
    // Up on the keys is +z on the ground and down on the stick is -z. Two keys together still walk
    // at full speed, as (-d, 0, d) has length 1. The stick at 19660 of 32767 is 0.6; with a dead
    // zone of 0.2 that leaves (0.6 - 0.2) / 0.8, or 0.5 of the speed.
    const Case cases[] = {
        {"the right arrow",
         [&](bool on) { on ? keys_->KeyDown(engine::Key::Right) : keys_->KeyUp(engine::Key::Right); },
         {1, 0, 0},
         1},
        {"W and A together",
         [&](bool on) {
             on ? (keys_->KeyDown(engine::Key::W), keys_->KeyDown(engine::Key::A)) : keys_->ReleaseAll();
         },
         {-d, 0, d},
         1},
        {"the stick pushed 0.6 of the way down",
         [&](bool on) { keys_->PadStickY(1, on ? 19660 : 0); },
         {0, 0, -1},
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(InPlay());
        c.hold(true);
        // The frame after the event reads it: the player walks in that very frame.
        const engine::Vector3 before = pc->transform().position();
        Frames(1);
        EXPECT_NE(pc->walkingDirection(), engine::Vector3::zero()) << "no frame of delay";
        EXPECT_GT(engine::Vector3::Distance(before, pc->transform().position()), 0);
        Frames(29); // turned by now
        // Measuring starts here, after 30 frames of holding, so the turn at the start does not
        // shorten or bend the measured walk.
        const engine::Vector3 from = pc->transform().position();
        Frames(30);
        engine::Vector3 walked = pc->transform().position() - from;
        walked.y = 0;
        c.hold(false);
        Frames(1);
        EXPECT_EQ(pc->walkingDirection(), engine::Vector3::zero()) << "let go, the player stands";
        // The input is released before this skip, so the next case does not begin with keys still
        // held.
        if (pc->stats->isStuned) continue; // ran into someone: the walk says nothing
        // 30 frames are half a second, hence the 0.5. The tolerance is a tenth of a full-speed
        // walk for all three: at a speed of 4 the arrow should cover 2 and the stick 1, each
        // within 0.2.
        EXPECT_NEAR(walked.magnitude(), speed * c.speedShare * 0.5f, speed * 0.5f * 0.1f);
        EXPECT_GT(engine::Vector3::Dot(walked.normalized(), c.way), 0.98f);
        Frames(10);
    }
}

TEST_F(KeysPlay, EscapePausesPlayAndTheGamesTimeStandsStillUntilResumed) {
    HoldRightToPlay();
    PauseMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->pauseButton && menu->pauseButton->activeInHierarchy())
        << "the corner button shows in play";
    struct Case {
        const char* what;
        std::function<void()> open, close;
    };
    // Each row must leave the window closed, as the next one opens it again. Enter closes it by
    // pressing the focused button, which relies on the window opening with Resume focused.
    const Case cases[] = {
        {"Esc, then Esc", [&] { Press(engine::Key::Escape); }, [&] { Press(engine::Key::Escape); }},
        {"P, then Enter on the focused resume button", [&] { Press(engine::Key::P); },
         [&] { Press(engine::Key::Enter); }},
        {"the pad's Start, then its B",
         [&] {
             keys_->PadButtonDown(0, engine::PadButton::Start);
             Frames(1);
             keys_->PadButtonUp(0, engine::PadButton::Start);
             Frames(1);
         },
         [&] {
             keys_->PadButtonDown(0, engine::PadButton::B);
             Frames(1);
             keys_->PadButtonUp(0, engine::PadButton::B);
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(menu->IsOpen());
        EXPECT_TRUE(menu->window->activeInHierarchy());
        EXPECT_FALSE(menu->pauseButton->activeInHierarchy());
        const double t = world().time();
        const engine::Vector3 at = Player()->transform().position();
        keys_->KeyDown(engine::Key::Left); // steering keys do nothing under the window
        // Frames go on running while the window is open; what stops is the world's time. That is
        // why exact equality is right for the clock and the position.
        Frames(120);
        // Let go before the window closes, so the player does not start walking when time runs
        // again.
        keys_->KeyUp(engine::Key::Left);
        EXPECT_EQ(world().time(), t) << "the game's clock stands still";
        EXPECT_EQ(Player()->transform().position(), at);
        // Pausing is not a game state of its own: the state stays Play, so code that has to know
        // about the pause must ask the menu or the clock.
        EXPECT_EQ(GameManager::GM()->State(), GameState::Play);
        c.close();
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_FALSE(menu->window->activeInHierarchy());
        Frames(2);
        EXPECT_GT(world().time(), t) << "and runs again";
    }
}

TEST_F(KeysPlay, ThePauseWindowsButtonsAreWalkedWithTheArrows) {
    HoldRightToPlay();
    PauseMenu* menu = Menu();
    Press(engine::Key::Escape);
    EXPECT_EQ(FocusedName(), "Resume") << "the keys open it with resume focused";
    SoundManager* sm = SoundManager::Instance();
    // The button toggles, so the checks for muted and for the OFF label hold only from an unmuted
    // start.
    ASSERT_FALSE(sm->isMute);
    ASSERT_TRUE(WalkTo(engine::Key::Down, "Sound"));
    Press(engine::Key::Space);
    EXPECT_TRUE(sm->isMute);
    EXPECT_EQ(menu->soundText->text, "SOUND: OFF");
    ASSERT_TRUE(WalkTo(engine::Key::S, "Vibration"));
    Press(engine::Key::Enter);
    EXPECT_TRUE(sm->noVibrate);
    EXPECT_EQ(menu->vibrationText->text, "VIBRATION: OFF");
    ASSERT_TRUE(WalkTo(engine::Key::Down, "Main"));
    Press(engine::Key::Enter);
    ASSERT_TRUE(StepUntil(
        [] {
            return GameManager::GM() && !GameManager::isStage &&
                   GameManager::GM()->State() == GameState::Start;
        },
        5));
    // The manager is asked for again because sm was looked up before the scene changed.
    EXPECT_TRUE(SoundManager::Instance()->isMute) << "the settings were kept";
}

TEST_F(KeysPlay, HoldingDownWalksThePauseWindowsButtonsWhileTheGamesClockStandsStill) {
    HoldRightToPlay();
    Press(engine::Key::Escape);
    ASSERT_EQ(FocusedName(), "Resume");
    const double t = world().time();
    keys_->KeyDown(engine::Key::Down);
    Frames(1);
    EXPECT_EQ(FocusedName(), "Sound") << "the press walks at once";
    // The hold walks on by the frames' own clock (the game's is stopped): a step after the delay, then
    // one each interval, down to the window's last button, where it stays.
    const float delay = Focus()->repeatDelay, interval = Focus()->repeatInterval;
    // Counted from the press, delay - 0.05 is just too early for a repeat, and 0.1 later, at delay
    // + 0.05, one step has been made. One interval on brings the next, at delay + interval + 0.05.
    // This needs an interval longer than 0.05 s, or two steps would fall into the 0.1.
    Run(delay - 0.05f);
    EXPECT_EQ(FocusedName(), "Sound");
    Run(0.1f);
    EXPECT_EQ(FocusedName(), "Vibration");
    Run(interval);
    EXPECT_EQ(FocusedName(), "Main");
    Run(1.0f);
    EXPECT_EQ(FocusedName(), "Main");
    keys_->KeyUp(engine::Key::Down);
    Frames(1);
    EXPECT_EQ(world().time(), t);
    EXPECT_TRUE(Menu()->IsOpen());
}

TEST_F(KeysPlay, TheCornerButtonPausesOnATouchScreen) {
    HoldRightToPlay();
    PauseMenu* menu = Menu();
    engine::Vector2 lo, hi;
    auto* button = menu->pauseButton->GetComponent<engine::Button>();
    // Gives the button's corners on the screen, so the touch below lands on its middle whatever
    // the layout and resolution.
    ASSERT_TRUE(engine::UiFocus::ScreenBox(*button, lo, hi));
    engine::TouchInput* touch = world().service<engine::TouchInput>();
    const engine::Vector2 c = (lo + hi) * 0.5f;
    touch->FingerDown(1, 1, c, world().time());
    Frames(1);
    touch->FingerUp(1, 1, c, world().time());
    Frames(2);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(Focus()->focused(), nullptr) << "no ring for a touch player";
}

TEST_F(KeysPlay, TheMainScreenAndTheStoragesAreWalkedWithoutAPointer) {
    Press(engine::Key::Down);
    const std::string first = FocusedName();
    EXPECT_FALSE(first.empty()) << "the first arrow focuses a button";
    ASSERT_TRUE(WalkTo(engine::Key::Left, "SkinButton")) << FocusedName();
    Press(engine::Key::Enter);
    EXPECT_EQ(Shown(), Windows::SkinStorage);
    Press(engine::Key::Down); // into the storage: a slot
    EXPECT_FALSE(FocusedName().empty());
    ASSERT_TRUE(WalkTo(engine::Key::Up, "Back")) << FocusedName();
    Press(engine::Key::Enter);
    EXPECT_EQ(Shown(), Windows::Main);
    EXPECT_TRUE(FocusedName().empty()) << "the storage's button is gone with its window";
    Press(engine::Key::Enter); // nothing focused on the main screen: Enter plays
    ASSERT_TRUE(StepUntil([] { return InStage(); }, 3));
}

TEST_F(KeysPlayFirstTime, TheTutorialsOnlyButtonIsPressedWithEnterAndPlayBegins) {
    keys_->KeyDown(engine::Key::D);
    ASSERT_TRUE(StepUntil([] { return InStage(); }, 3));
    keys_->KeyUp(engine::Key::D);
    engine::GameObject* tutorial = nullptr;
    ASSERT_TRUE(StepUntil(
        [&] {
            tutorial = world().Find("Canvas/Tutorial");
            return tutorial != nullptr;
        },
        20));
    // In a stage but not yet in play: the state stays Start while the tutorial is up.
    EXPECT_EQ(GameManager::GM()->State(), GameState::Start);
    Press(engine::Key::Enter); // NEXT
    EXPECT_TRUE(tutorial->activeInHierarchy());
    keys_->PadButtonDown(0, engine::PadButton::A); // PLAY
    Frames(1);
    keys_->PadButtonUp(0, engine::PadButton::A);
    ASSERT_TRUE(StepUntil([] { return InPlay(); }, 2));
    // The window is hidden, not destroyed, when play begins; the kept pointer is valid here for
    // that reason.
    EXPECT_FALSE(tutorial->activeInHierarchy());
}

TEST_F(KeysPlay, TheJoystickIsDrawnWhereTheFingerWentDownAndFadesWhenItLifts) {
    HoldRightToPlay();
    JoystickView* view = world().FindObjectOfType<JoystickView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->ring && view->knob && view->ringImage && view->knobImage);
    EXPECT_FALSE(view->ringImage->enabled()) << "nothing drawn before a finger steers";
    engine::TouchInput* touch = world().service<engine::TouchInput>();
    auto* area = view->gameObject().GetComponent<engine::RectTransform>();
    const engine::Vector2 down{500, 600};
    touch->FingerDown(1, 1, down, world().time());
    Frames(2);
    engine::Vector2 origin;
    // Ring and knob are placed in the area's local units while fingers are in screen pixels, so
    // the points are converted before they are compared.
    ASSERT_TRUE(area->ScreenToLocal(down, origin));
    EXPECT_LT((view->ring->anchoredPosition - origin).magnitude(), 0.5f)
        << "the ring is where the finger went down";
    EXPECT_TRUE(view->ringImage->enabled());
    struct Case {
        engine::Vector2 to;
        bool clamped;
    };
    const float radius = view->ring->sizeDelta.x * 0.5f;
    // The first point is about 45 pixels from the start, inside the ring; the other two are 500
    // away, to the right and downwards, and there the knob has to stop at the radius.
    for (const Case& c : {Case{{540, 620}, false}, Case{{1000, 600}, true}, Case{{500, 100}, true}}) {
        touch->FingerMove(1, 1, c.to, world().time());
        Frames(2);
        engine::Vector2 at;
        ASSERT_TRUE(area->ScreenToLocal(c.to, at));
        const engine::Vector2 pull = view->knob->anchoredPosition - view->ring->anchoredPosition;
        if (c.clamped) {
            EXPECT_NEAR(pull.magnitude(), radius, 0.5f) << "the knob stays on the ring";
            EXPECT_GT(engine::Vector2::Dot(pull.normalized(), (at - origin).normalized()), 0.999f);
        } else {
            EXPECT_LT((view->knob->anchoredPosition - at).magnitude(), 0.5f) << "the knob follows the finger";
        }
        EXPECT_FLOAT_EQ(view->shown(), 1);
    }
    touch->FingerUp(1, 1, {500, 100}, world().time());
    Frames(3);
    // Three frames in, the fade must be under way but not over, so a fadeTime of three frames or
    // less would fail here.
    EXPECT_GT(view->shown(), 0) << "fading";
    EXPECT_LT(view->shown(), 1);
    // The cast cuts off a part of a frame, and the added 1 makes up for it: a fadeTime of 0.25
    // would give 16 frames.
    Frames(static_cast<int>(view->fadeTime * 60) + 1);
    EXPECT_EQ(view->shown(), 0);
    EXPECT_FALSE(view->ringImage->enabled());
    EXPECT_FALSE(view->knobImage->enabled());
    // A finger held while the keys steer: no joystick drawn.
    touch->FingerDown(1, 2, down, world().time());
    Frames(2);
    EXPECT_FLOAT_EQ(view->shown(), 1);
    keys_->KeyDown(engine::Key::Left);
    Frames(2);
    // Gone after two frames, with no fade as after a lift: steering by keys takes the drawing away
    // at once.
    EXPECT_EQ(view->shown(), 0);
    keys_->KeyUp(engine::Key::Left);
    touch->FingerUp(1, 2, down, world().time());
    Frames(2);
}

} // namespace
