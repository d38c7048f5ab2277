#include "engine/ui/ui_focus.h"

#include "engine/core/world.h"
#include "engine/input/key_pad_input.h"
#include "engine/input/touch_input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_query.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
constexpr float kStickPushed = 0.5f; // of full deflection
// A button further off the line of the walk than this (cosine of the angle) is not that way.
constexpr float kWalkCone = 0.35f;
// How much a sideways offset counts against a button, against its distance along the walk.
constexpr float kSidewaysWeight = 2.0f;

Vector2 Centre(Vector2 lo, Vector2 hi) {
    return (lo + hi) * 0.5f;
}
} // namespace

UiFocus::~UiFocus() {
    Detach();
}

void UiFocus::Attach(World& world) {
    Detach();
    world_ = &world;
    world.SetService<UiFocus>(this);
    systemId_ = world.AddSystem(Phase::FrameStart, [this] {
        for (const Touch& t : Touches(*world_))
            if (t.phase == TouchPhase::Began) focused_ = nullptr;
        Step(KeyPadOf(*world_), world_->unscaledDeltaTime());
    });
}

void UiFocus::Detach() {
    if (!world_) return;
    world_->RemoveSystem(systemId_);
    if (world_->service<UiFocus>() == this) world_->SetService<UiFocus>(nullptr);
    world_ = nullptr;
}

Selectable* UiFocus::focused() const {
    return focused_.get();
}

void UiFocus::SetFocus(Selectable* s) {
    focused_ = s;
}

bool UiFocus::ScreenBox(const Selectable& s, Vector2& lo, Vector2& hi) {
    const RectTransform* r = s.gameObject().GetComponent<RectTransform>();
    if (!r) return false;
    Vector3 c[4];
    r->GetWorldCorners(c);
    lo = {std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y})};
    hi = {std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
    return hi.x > lo.x && hi.y > lo.y;
}

bool UiFocus::Reachable(const Selectable& s) const {
    if (!world_ || !s.IsInteractable()) return false;
    Vector2 lo, hi;
    return ScreenBox(s, lo, hi) && SelectableAt(*world_, Centre(lo, hi)) == &s;
}

std::vector<Selectable*> UiFocus::Candidates() const {
    std::vector<Selectable*> out;
    if (!world_) return out;
    for (Selectable* s : world_->FindObjectsOfType<Selectable>())
        if (Reachable(*s)) out.push_back(s);
    return out;
}

void UiFocus::FocusFirst(const std::vector<Selectable*>& all) {
    // The button the screen marks as its first, else the largest, which is the screen's main action.
    Vector2 lo, hi;
    float best = -1;
    for (Selectable* s : all)
        if (ScreenBox(*s, lo, hi)) {
            const float score = (hi.x - lo.x) * (hi.y - lo.y) + (s->firstFocus ? 1e12f : 0.0f);
            if (score > best) {
                best = score;
                focused_ = s;
            }
        }
}

void UiFocus::Walk(Vector2 dir) {
    const std::vector<Selectable*> all = Candidates();
    if (all.empty()) return;
    Vector2 lo, hi;
    Selectable* from = focused();
    if (!from) return FocusFirst(all);
    ScreenBox(*from, lo, hi);
    const Vector2 at = Centre(lo, hi);
    Selectable* next = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Selectable* s : all) {
        if (s == from || !ScreenBox(*s, lo, hi)) continue;
        const Vector2 d = Centre(lo, hi) - at;
        const float along = Vector2::Dot(d, dir);
        const float length = d.magnitude();
        if (length <= 0 || along / length < kWalkCone) continue;
        const float sideways = std::sqrt(std::max(0.0f, length * length - along * along));
        const float score = along + kSidewaysWeight * sideways;
        if (score < best) {
            best = score;
            next = s;
        }
    }
    if (next) focused_ = next;
}

void UiFocus::Step(const KeyPadState& keys, float dt) {
    if (Selectable* f = focused(); f && !Reachable(*f)) focused_ = nullptr; // its window closed
    const Vector2 dir = FocusStep(keys, dt, repeatDelay, repeatInterval, hold_);
    if (!walking) {
        focused_ = nullptr; // the keys belong to the game
        pressUnclaimed_ = false;
        hold_.held = {}; // a key held to steer does not walk the buttons of a window that opens meanwhile
        return;
    }
    if (dir != Vector2{}) Walk(dir);
    pressUnclaimed_ = false;
    if (!FocusPress(keys)) return;
    Selectable* target = focused();
    if (!target) {
        const std::vector<Selectable*> all = Candidates();
        if (all.size() == 1) {
            target = all.front();
        } else if (!all.empty()) {
            pressUnclaimed_ = true; // a press with several and none focused shows where it would go
            FocusFirst(all);
            return;
        }
    }
    if (target) target->Click();
}

namespace {
// The direction the keys and D-pad give by `is` (pressed or held), the later in this list winning.
template <class Is>
Vector2 KeyDirection(Is is) {
    Vector2 dir;
    if (is(Key::Up, Key::W, PadButton::DPadUp)) dir = {0, 1};
    if (is(Key::Down, Key::S, PadButton::DPadDown)) dir = {0, -1};
    if (is(Key::Left, Key::A, PadButton::DPadLeft)) dir = {-1, 0};
    if (is(Key::Right, Key::D, PadButton::DPadRight)) dir = {1, 0};
    return dir;
}

// Whether the keys, the D-pad or the stick (pushed that way) hold direction d now.
bool Holds(const KeyPadState& k, Vector2 stick, Vector2 d) {
    const auto held = [&](Key a, Key b, PadButton c) { return k.Held(a) || k.Held(b) || k.Held(c); };
    if (d == stick) return true;
    if (d.y > 0) return held(Key::Up, Key::W, PadButton::DPadUp);
    if (d.y < 0) return held(Key::Down, Key::S, PadButton::DPadDown);
    if (d.x < 0) return held(Key::Left, Key::A, PadButton::DPadLeft);
    return d.x > 0 && held(Key::Right, Key::D, PadButton::DPadRight);
}
} // namespace

Vector2 FocusStep(const KeyPadState& k, float dt, float delay, float interval, FocusHold& hold) {
    const Vector2 pressed =
        KeyDirection([&](Key a, Key b, PadButton c) { return k.Pressed(a) || k.Pressed(b) || k.Pressed(c); });
    // The stick counts along its larger axis once pushed out of the middle; it presses as it gets there.
    const float x = static_cast<float>(k.stickX) / KeyPadState::kAxisMax;
    const float y = -static_cast<float>(k.stickY) / KeyPadState::kAxisMax;
    Vector2 stick;
    if (std::max(std::abs(x), std::abs(y)) > kStickPushed)
        stick =
            std::abs(x) >= std::abs(y) ? Vector2{x > 0 ? 1.0f : -1.0f, 0} : Vector2{0, y > 0 ? 1.0f : -1.0f};
    const bool stickPushed = stick != hold.stick && stick != Vector2{};
    hold.stick = stick;

    const Vector2 step = pressed != Vector2{} ? pressed : stickPushed ? stick : Vector2{};
    if (step != Vector2{}) {
        hold.held = step;
        hold.wait = delay;
        return step;
    }
    // Still held, by a key, the D-pad or the stick, the direction walks on after its wait.
    const Vector2 d = hold.held;
    if (d == Vector2{} || !Holds(k, stick, d)) {
        hold.held = {};
        return {};
    }
    hold.wait -= dt;
    if (hold.wait > 0) return {};
    // The next step an interval on; a frame longer than that banks no steps: the next is an interval off.
    hold.wait = hold.wait + interval > 0 ? hold.wait + interval : interval;
    return d;
}

bool FocusPress(const KeyPadState& k) {
    return k.Pressed(Key::Enter) || k.Pressed(Key::Space) || k.Pressed(PadButton::A);
}

} // namespace engine
