#pragma once
// Walking the buttons and toggles with keys or a pad: arrows, WASD, the D-pad or the stick move the
// focus to the nearest button that way, Enter, Space or the pad's A press the focused one (or the only
// one on the screen when nothing is focused), and the UI draws a ring round the focused one. A button
// counts while it can be pressed and a tap on its middle would reach it (a window over it hides it).
// A touch takes the focus away: the ring shows only for key and pad players.
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/input/key_pad_state.h"

#include <vector>

namespace engine {

class Selectable;
class World;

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

    Selectable* focused() const;
    void SetFocus(Selectable* s);
    // The buttons and toggles that can take the focus now.
    std::vector<Selectable*> Candidates() const;
    // Where an element is on the screen: lower-left and upper-right corners in pixels.
    static bool ScreenBox(const Selectable& s, Vector2& lo, Vector2& hi);

    // One frame: walks or presses by the state.
    void Step(const KeyPadState& keys);

private:
    bool Reachable(const Selectable& s) const;
    void Walk(Vector2 direction);

    Ref<Selectable> focused_;
    Vector2 stickWas_; // the stick's direction last frame (zero: not pushed)
    World* world_ = nullptr;
    int systemId_ = 0;
};

// The direction the keys or pad walk this frame (a press of an arrow, WASD or the D-pad, or the stick
// pushed past half its travel), or zero. stickWas carries the stick's last direction between frames.
Vector2 FocusStep(const KeyPadState& keys, Vector2& stickWas);
// Whether the frame presses the focused button: Enter, Space or the pad's A went down.
bool FocusPress(const KeyPadState& keys);

} // namespace engine
