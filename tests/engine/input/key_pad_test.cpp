// The frame's key and pad state, fed by SDL keyboard and controller events pushed through SDL's queue
// and made at the start of each frame of a world.
#include "engine/core/world.h"
#include "engine/input/key_pad_input.h"
#include "engine/input/sdl_key_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using engine::Key;
using engine::KeyBit;
using engine::PadBit;
using engine::PadButton;

// Sends made-up events through the real SDL queue, so no keyboard or pad has to be present. A test
// queues events with the Push helpers, then calls Frame, which hands them to input and steps the
// world; input is attached to that world, and KeyPadOf reads the resulting state back from it.
class KeyPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Events left in the queue by an earlier test would otherwise be delivered in this test's
        // first frame and upset the state and the unclaimed count.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input.Attach(world);
    }
    void TearDown() override {
        // Also runs after the test that detaches by itself, so Detach has to accept a second call.
        input.Detach();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    void PushKey(Uint32 type, SDL_Scancode code, Uint16 mod = 0, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        // SDL copies the event into its queue, so the local may go out of scope. A failed
        // assertion here leaves this helper only; the test that called it carries on.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushButton(Uint32 type, int pad, SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(b);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushAxis(int pad, SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // In a removal event SDL puts the pad's instance id in which, the same number that button and
    // axis events carry, so the removal can be matched to what that pad was holding.
    void PushRemoved(int pad) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = pad;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Delivers the queued events as the window does, then runs a frame; the state the frame read.
    engine::KeyPadState Frame() {
        SDL_Event e;
        // Counts the events of this call alone, so a test must read it before its next Frame.
        unclaimed = 0;
        while (SDL_PollEvent(&e))
            if (!engine::FeedSdlKeyPadEvent(input, e)) unclaimed++;
        world.Step(1.0f / 60);
        return engine::KeyPadOf(world);
    }

    engine::TypeRegistry registry;
    engine::World world{registry};
    engine::KeyPadInput input;
    int unclaimed = 0;
};

TEST_F(KeyPadTest, KeysAreHeldUntilTheyLiftAndPressedOnlyInTheFrameTheyWentDown) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    engine::KeyPadState s = Frame();
    // Comparing the whole mask also shows that no other key's bit is set.
    EXPECT_EQ(s.keysHeld, KeyBit(Key::Right) | KeyBit(Key::W));
    EXPECT_EQ(s.keysPressed, KeyBit(Key::Right) | KeyBit(Key::W));

    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, 0, 1); // the keyboard's auto-repeat
    s = Frame();
    EXPECT_EQ(s.keysHeld, KeyBit(Key::Right) | KeyBit(Key::W));
    EXPECT_EQ(s.keysPressed, 0u) << "a held key's repeats press nothing";

    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    s = Frame();
    EXPECT_TRUE(s.Held(Key::Right));
    EXPECT_FALSE(s.Held(Key::W));
}

// Both events arrive before the frame, so the key is up at its start and at its end. Comparing
// held keys from frame to frame would miss the tap; the press has to be noted when the event comes
// in.
TEST_F(KeyPadTest, AKeyTappedBetweenTwoFramesStillPressesInTheNext) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    engine::KeyPadState s = Frame();
    EXPECT_TRUE(s.Pressed(Key::Enter));
    EXPECT_FALSE(s.Held(Key::Enter));
    EXPECT_FALSE(Frame().Pressed(Key::Enter)) << "pressed for one frame only";
}

TEST_F(KeyPadTest, KeysTheGameDoesNotReadAndAltEnterAreLeftToTheWindow) {
    struct Case {
        SDL_Scancode code;
        Uint16 mod;
        bool claimed;
    };
    const Case cases[] = {{SDL_SCANCODE_F3, 0, false},
                          {SDL_SCANCODE_F11, 0, false},
                          {SDL_SCANCODE_RETURN, KMOD_LALT, false},
                          {SDL_SCANCODE_RETURN, 0, true},
                          {SDL_SCANCODE_KP_ENTER, 0, true},
                          {SDL_SCANCODE_ESCAPE, 0, true},
                          {SDL_SCANCODE_P, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        PushKey(SDL_KEYDOWN, c.code, c.mod);
        engine::KeyPadState s = Frame();
        EXPECT_EQ(unclaimed, c.claimed ? 0 : 1);
        EXPECT_EQ(s.keysPressed != 0, c.claimed);
        // Lifted again so that the next case starts with nothing held, since a key still held from
        // before would not count as pressed.
        PushKey(SDL_KEYUP, c.code, c.mod);
        Frame();
    }
}

TEST_F(KeyPadTest, TheStickOfThePadMovedLastSteersAndARestingPadDoesNotTakeIt) {
    PushAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    PushAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -10000);
    PushAxis(5, SDL_CONTROLLER_AXIS_LEFTX, 0); // a second pad's stick settles at rest
    engine::KeyPadState s = Frame();
    EXPECT_EQ(s.stickX, 20000);
    EXPECT_EQ(s.stickY, -10000);

    PushAxis(5, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    s = Frame();
    // Steering passes over as a whole: pad 5 now gives both axes, its own X being 0, and the 20000
    // of pad 3 is not mixed in.
    EXPECT_EQ(s.stickX, 0);
    EXPECT_EQ(s.stickY, 30000);

    PushAxis(3, SDL_CONTROLLER_AXIS_RIGHTX, 32767); // the right stick steers nothing
    // Pad 3's left stick is still pushed to (20000, -10000), so if its right stick made it the pad
    // moved last, this would read -10000.
    EXPECT_EQ(Frame().stickY, 30000);
}

TEST_F(KeyPadTest, PadButtonsOfEveryPadCountAndARemovedPadLetsGo) {
    PushButton(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_A);
    PushButton(SDL_CONTROLLERBUTTONDOWN, 5, SDL_CONTROLLER_BUTTON_START);
    PushAxis(5, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    engine::KeyPadState s = Frame();
    // The buttons of pads 3 and 5 are joined in one mask, unlike the stick, which comes from one
    // pad at a time.
    EXPECT_EQ(s.padHeld, PadBit(PadButton::A) | PadBit(PadButton::Start));
    EXPECT_EQ(s.padPressed, PadBit(PadButton::A) | PadBit(PadButton::Start));
    // The lowest value an axis can have must come through unchanged; its positive counterpart
    // would not fit in 16 bits.
    EXPECT_EQ(s.stickX, -32768);

    PushRemoved(5);
    s = Frame();
    EXPECT_EQ(unclaimed, 1) << "the window still hears of the removal";
    // Only what pad 5 held is let go; the A button down on pad 3 stays.
    EXPECT_EQ(s.padHeld, PadBit(PadButton::A));
    EXPECT_EQ(s.padPressed, 0);
    EXPECT_EQ(s.stickX, 0) << "the stick of a pad that went away centres";
}

TEST_F(KeyPadTest, ReleaseAllLetsGoOfEverythingHeld) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
    PushButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    PushAxis(1, SDL_CONTROLLER_AXIS_LEFTY, 9000);
    Frame();
    input.ReleaseAll();
    EXPECT_EQ(Frame(), engine::KeyPadState{});
    // No key-up was sent in between. If ReleaseAll left A marked as held, this would pass for a
    // key already down and press nothing.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A); // down again after the focus came back: a fresh press
    EXPECT_TRUE(Frame().Pressed(Key::A));
}

TEST_F(KeyPadTest, AnInjectedStateIsWhatExactlyOneFrameReads) {
    engine::KeyPadState recorded;
    recorded.keysHeld = KeyBit(Key::Left);
    recorded.keysPressed = KeyBit(Key::Left) | KeyBit(Key::Space);
    recorded.padHeld = PadBit(PadButton::B);
    recorded.stickX = -123;
    recorded.stickY = 456;
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_D); // the devices do something else meanwhile
    input.Inject(recorded);
    EXPECT_EQ(Frame(), recorded);
    // The D event was delivered during the injected frame. It was hidden from that frame but not
    // lost, and nothing of the injected state stays behind.
    engine::KeyPadState next = Frame();
    EXPECT_TRUE(next.Held(Key::D));
    EXPECT_FALSE(next.Held(Key::Left));
}

// Code that reads KeyPadOf needs no check for an attached service: without one it gets the default
// state.
TEST_F(KeyPadTest, WithoutTheServiceTheGameReadsNothingHeld) {
    input.Detach();
    world.Step(1.0f / 60);
    EXPECT_EQ(engine::KeyPadOf(world), engine::KeyPadState{});
}

} // namespace
