#pragma once
// The frame's touch list, made from the platform's finger events. Events arrive whenever the platform
// delivers them; BeginFrame (run at the start of every frame) turns what happened since the previous
// frame into one entry per finger with its phase, movement and tap count.
#include "engine/input/touch.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class Log;
class World;

struct TouchSettings {
    double maxTapInterval = 0.3; // seconds from lifting one tap to the next finger going down
    double maxTapDuration = 0.5; // a touch held longer than this does not continue a tap sequence
    float tapSlopInches = 0.25f; // how far a tap may travel, and how far apart taps of one sequence lie
    int maxTouches = 10;         // fingers beyond this many are ignored
};

class TouchInput {
public:
    explicit TouchInput(Log* log = nullptr, TouchSettings settings = {});
    ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    // Publishes this as the world's touch service and builds the list at the start of every frame.
    // The world must outlive this object.
    void Attach(World& world);
    void Detach();

    // Density of the screen, for the tap distances.
    void SetDpi(float dpi) { dpi_ = dpi; }

    // Platform events: device and finger together name one finger; positions are pixels with the
    // origin at the lower-left corner; time is the event source's clock in seconds.
    void FingerDown(int64_t device, int64_t finger, Vector2 position, double time);
    void FingerMove(int64_t device, int64_t finger, Vector2 position, double time);
    void FingerUp(int64_t device, int64_t finger, Vector2 position, double time);
    // Every finger down ends as canceled (focus lost, window hidden).
    void CancelAll();

    // The coming frame's list is exactly this one, whatever the devices do meanwhile (a replay). The
    // devices' own events still count towards later frames.
    void Inject(std::vector<Touch> touches);

    // Makes the list of the coming frame.
    void BeginFrame();

    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* FindTouch(int fingerId) const;
    // Events that made no sense (a lift without a press, a position that is no number, ...).
    int oddEvents() const { return oddEvents_; }

private:
    struct Finger {
        int64_t device = 0, finger = 0;
        int id = 0;
        Vector2 position, startPosition, framePosition;
        double startTime = 0;
        int tapCount = 1;
        float travel = 0;    // farthest distance from where it went down
        bool fresh = true;   // down since the last frame: reported as began next
        bool lifted = false; // up (or canceled) since it was last reported
        bool canceled = false;
        bool reportedEnd = false;
    };
    Finger* FindDown(int64_t device, int64_t finger);
    int FreeId() const;
    float SlopPixels() const;
    void Odd(std::string_view what);

    Log* log_;
    TouchSettings settings_;
    float dpi_ = 0;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::optional<std::vector<Touch>> injected_;
    // Fingers canceled while down or ignored beyond the limit: their lift is expected, not odd.
    std::vector<std::pair<int64_t, int64_t>> silentKeys_;
    bool haveTap_ = false;
    Vector2 lastTapPosition_;
    double lastTapTime_ = 0;
    int lastTapCount_ = 0;
    int oddEvents_ = 0;
    World* world_ = nullptr;
    int systemId_ = 0;
};

// The world's touch list; empty when no touch service is attached (headless runs).
std::span<const Touch> Touches(const World& world);
int TouchCount(const World& world);

} // namespace engine
