/*
 * Turns finger events, which may arrive at any moment, into a touch list that stays fixed for a
 * whole frame. The event methods change only the finger records; BeginFrame then reads those
 * records, works out each phase and movement, and rebuilds the list. A lifted finger keeps its
 * record until its end has been reported, so even a very short touch is seen. The last tap's
 * place, time and count are kept between touches so that a quick press nearby can continue the
 * sequence.
 */
#include "engine/input/touch_input.h"

#include "engine/core/world.h"
#include "engine/input/screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kLoggedOddEvents = 5;

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

const char* TouchPhaseName(TouchPhase p) {
    for (auto& e : kTouchPhaseNames)
        if (e.value == p) return e.name;
    return "?";
}

TouchInput::TouchInput(Log* log, TouchSettings settings) : log_(log), settings_(settings) {}

TouchInput::~TouchInput() {
    // The frame system's callback holds this pointer, so it has to be removed before the object
    // goes.
    Detach();
}

void TouchInput::Attach(World& world) {
    Detach();
    world_ = &world;
    if (!log_) log_ = &world.log();
    world.SetService<TouchInput>(this);
    systemId_ = world.AddSystem(Phase::FrameStart, [this] { BeginFrame(); });
}

void TouchInput::Detach() {
    if (!world_) return;
    world_->RemoveSystem(systemId_);
    // Another TouchInput may have taken over as the service since; its registration is left alone.
    if (world_->service<TouchInput>() == this) world_->SetService<TouchInput>(nullptr);
    world_ = nullptr;
}

void TouchInput::Odd(std::string_view what) {
    ++oddEvents_;
    if (!log_ || oddEvents_ > kLoggedOddEvents) return;
    log_->Warning(Cat("touch: ", what,
                      oddEvents_ == kLoggedOddEvents ? " (further odd touch events are not logged)" : ""));
}

// Lifted records are skipped: one may still await its report when the same device and finger go
// down again, and that new press needs its own record.
TouchInput::Finger* TouchInput::FindDown(int64_t device, int64_t finger) {
    for (Finger& f : fingers_)
        if (f.device == device && f.finger == finger && !f.lifted) return &f;
    return nullptr;
}

// Gives the lowest id no record holds, lifted ones included, so an id is not reused while its end
// is still to be reported. With 0 and 2 held, the result is 1.
int TouchInput::FreeId() const {
    for (int id = 0;; ++id) {
        bool used =
            std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
        if (!used) return id;
    }
}

float TouchInput::SlopPixels() const {
    float dpi = UsableDpi(dpi_, Screen::kDefaultHeight);
    return settings_.tapSlopInches * dpi;
}

void TouchInput::FingerDown(int64_t device, int64_t finger, Vector2 position, double time) {
    if (!Finite(position)) return Odd("a finger went down at a position that is not a number; ignored");
    // A new press ends any silence left from an earlier one, or its own lift could be swallowed.
    std::erase(silentKeys_, std::make_pair(device, finger));
    if (Finger* f = FindDown(device, finger)) {
        Odd(Cat("finger ", finger, " went down twice without lifting; taken as a move"));
        f->position = position;
        return;
    }
    int down = static_cast<int>(
        std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.lifted; }));
    if (down >= settings_.maxTouches) {
        silentKeys_.emplace_back(device, finger);
        return Odd(Cat("more than ", settings_.maxTouches, " fingers; the new one is ignored"));
    }
    Finger f;
    f.device = device;
    f.finger = finger;
    f.id = FreeId();
    f.position = f.startPosition = f.framePosition = position;
    f.startTime = time;
    // With the default 0.3 seconds, a single tap lifted at 2.0 and a press nearby at 2.25 give a
    // count of 2; a press at 2.4 starts again at 1.
    bool continues = haveTap_ && time - lastTapTime_ <= settings_.maxTapInterval &&
                     Vector2::Distance(position, lastTapPosition_) <= SlopPixels();
    f.tapCount = continues ? lastTapCount_ + 1 : 1;
    fingers_.push_back(f);
}

void TouchInput::FingerMove(int64_t device, int64_t finger, Vector2 position, double /*time*/) {
    if (!Finite(position)) return Odd("a finger moved to a position that is not a number; ignored");
    Finger* f = FindDown(device, finger);
    if (!f) return; // a finger we ignore (or one that is already up): nothing to move
    f->position = position;
    f->travel = std::max(f->travel, Vector2::Distance(position, f->startPosition));
}

void TouchInput::FingerUp(int64_t device, int64_t finger, Vector2 position, double time) {
    Finger* f = FindDown(device, finger);
    if (!f) {
        auto key = std::make_pair(device, finger);
        if (std::find(silentKeys_.begin(), silentKeys_.end(), key) != silentKeys_.end()) {
            std::erase(silentKeys_, key);
            return;
        }
        return Odd(Cat("finger ", finger, " lifted without going down; ignored"));
    }
    // A lift at an unusable position still ends the finger, at its last known place.
    if (Finite(position)) {
        f->position = position;
        f->travel = std::max(f->travel, Vector2::Distance(position, f->startPosition));
    }
    f->lifted = true;
    // Travel is the farthest distance reached, so a finger that strays and comes back to its start
    // is no tap.
    bool tap = time - f->startTime <= settings_.maxTapDuration && f->travel <= SlopPixels();
    haveTap_ = tap;
    if (tap) {
        lastTapPosition_ = f->position;
        lastTapTime_ = time;
        lastTapCount_ = f->tapCount;
    }
}

void TouchInput::CancelAll() {
    for (Finger& f : fingers_)
        if (!f.lifted) {
            f.lifted = true;
            f.canceled = true;
            silentKeys_.emplace_back(f.device, f.finger);
        }
    haveTap_ = false;
}

void TouchInput::BeginFrame() {
    // Ends reported in the previous frame are dropped here, which frees their ids for later
    // presses.
    std::erase_if(fingers_, [](const Finger& f) { return f.reportedEnd; });
    touches_.clear();
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.tapCount = f.tapCount;
        t.startTime = f.startTime;
        t.position = f.position;
        if (f.fresh) {
            // A finger that went down and up within one frame is reported as began, then as ended.
            f.fresh = false;
            t.phase = TouchPhase::Began;
        } else if (f.lifted) {
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            t.deltaPosition = f.position - f.framePosition;
            f.reportedEnd = true;
        } else {
            t.deltaPosition = f.position - f.framePosition;
            t.phase = t.deltaPosition.sqrMagnitude() > 0 ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.framePosition = f.position;
        touches_.push_back(t);
    }
    // Replaced after the loop, so the real fingers' phases and frame positions have still
    // advanced. The reset limits the replacement to one frame.
    if (injected_) {
        touches_ = std::move(*injected_);
        injected_.reset();
    }
}

void TouchInput::Inject(std::vector<Touch> touches) {
    injected_ = std::move(touches);
}

const Touch* TouchInput::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// The span views the service's own list, which the next BeginFrame rebuilds, so it should not be
// kept across frames.
std::span<const Touch> Touches(const World& world) {
    if (const TouchInput* in = world.service<TouchInput>()) return in->touches();
    return {};
}

int TouchCount(const World& world) {
    return static_cast<int>(Touches(world).size());
}

} // namespace engine
