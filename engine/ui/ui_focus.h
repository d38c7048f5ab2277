#pragma once
// Walking the buttons and toggles with keys or a pad: arrows, WASD, the D-pad or the stick move the
// focus to the nearest button that way, Enter, Space or the pad's A press the focused one (or the only
// one on the screen when nothing is focused; with several, the first press only shows the focus on
// the screen's main button), and the UI draws a ring round the focused one. A button
// counts while it can be pressed and a tap on its middle would reach it (a window over it hides it).
// A touch takes the focus away: the ring shows only for key and pad players. A direction held on walks
// on by itself, as a keyboard repeats: after a delay, then in steady steps, on the frames' own clock.
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/input/key_pad_state.h"

#include <vector>

namespace engine {

class Selectable;
class World;

// What the arrows, WASD, the D-pad and the stick hold from one frame to the next, for the focus's walk.
struct FocusHold {
    Vector2 stick;  // the stick's direction last frame (zero: not pushed)
    Vector2 held;   // the direction pressed last and held since (zero: none)
    float wait = 0; // seconds until it walks again
};

class UiFocus {
public:
    UiFocus() = default;
    ~UiFocus();
    UiFocus(const UiFocus&) = delete;
    UiFocus& operator=(const UiFocus&) = delete;

    // Publishes this as the world's focus service and reads the key and pad state at the start of every
    // frame, after the UI has taken the frame's touches. The world must outlive this object.
    void Attach(World& world);
    void Detach();

    // While false the keys and pad belong to the game (it steers with them): nothing is focused or pressed.
    bool walking = true;
    float repeatDelay = 0.45f;    // seconds a direction is held after its press before it walks again
    float repeatInterval = 0.12f; // seconds between the steps that follow while it is held

    Selectable* focused() const;
    void SetFocus(Selectable* s);
    // The buttons and toggles that can take the focus now.
    std::vector<Selectable*> Candidates() const;
    // Where an element is on the screen: lower-left and upper-right corners in pixels.
    static bool ScreenBox(const Selectable& s, Vector2& lo, Vector2& hi);

    // One frame of dt seconds (not slowed by the game's time scale: menus work while it is paused):
    // walks or presses by the state.
    void Step(const KeyPadState& keys, float dt);
    // Whether this frame's press found nothing focused among several buttons (and only focused one).
    bool pressUnclaimed() const { return pressUnclaimed_; }

private:
    bool Reachable(const Selectable& s) const;
    void Walk(Vector2 direction);
    void FocusFirst(const std::vector<Selectable*>& all);

    Ref<Selectable> focused_;
    FocusHold hold_;
    bool pressUnclaimed_ = false;
    World* world_ = nullptr;
    int systemId_ = 0;
};

// The direction the keys or pad walk this frame of dt seconds, or zero. A press of an arrow, WASD or the
// D-pad, or the stick pushed past half its travel, walks at once; held on, that direction walks again
// `delay` seconds after the press, then each `interval` seconds, at most once a frame (a slow frame
// brings no burst of steps). Only the direction pressed last repeats.
Vector2 FocusStep(const KeyPadState& keys, float dt, float delay, float interval, FocusHold& hold);
// Whether the frame presses the focused button: Enter, Space or the pad's A went down.
bool FocusPress(const KeyPadState& keys);

} // namespace engine
