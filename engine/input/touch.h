#pragma once
// One entry of the frame's touch list.
#include "engine/core/reflect.h"
#include "engine/core/vector.h"

#include <span>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

inline constexpr EnumEntry<TouchPhase> kTouchPhaseNames[] = {{"Began", TouchPhase::Began},
                                                             {"Moved", TouchPhase::Moved},
                                                             {"Stationary", TouchPhase::Stationary},
                                                             {"Ended", TouchPhase::Ended},
                                                             {"Canceled", TouchPhase::Canceled}};
constexpr std::span<const EnumEntry<TouchPhase>> EnumEntries(TouchPhase) {
    return kTouchPhaseNames;
}
const char* TouchPhaseName(TouchPhase p);

struct Touch {
    int fingerId = 0;      // small and stable while the finger is down; reused after it lifts
    Vector2 position;      // pixels, origin at the lower-left corner
    Vector2 deltaPosition; // movement since the previous frame (zero when the touch begins)
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;     // quick successive taps at one place count up
    double startTime = 0; // clock of the touch source when the finger went down
};

} // namespace engine
