#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace engine {

FramePacer::FramePacer(double displayHz, bool vsyncClaimed) : pacing_(!vsyncClaimed) {
    if (!(displayHz >= kMinDisplayHz && displayHz <= kMaxDisplayHz)) displayHz = kDefaultDisplayHz;
    period_ = 1.0 / displayHz;
}

void FramePacer::FrameStarts(double now) {
    frameStart_ = now;
    // After a pause or a hitch the schedule starts again from now: no burst of frames to catch up.
    if (!started_ || now - deadline_ > period_) deadline_ = now;
    started_ = true;
}

double FramePacer::AfterSwap(double now) {
    justStarted_ = false;
    if (!started_) FrameStarts(now);
    if (!pacing_) {
        // A claimed vsync is checked over every run of probe frames (a driver may stop waiting later).
        intervals_[measured_++] = now - frameStart_;
        if (measured_ == kProbeFrames) {
            measured_ = 0;
            std::array<double, kProbeFrames> sorted = intervals_;
            std::nth_element(sorted.begin(), sorted.begin() + kProbeFrames / 2, sorted.end());
            if (sorted[kProbeFrames / 2] < kHeldShare * period_) pacing_ = justStarted_ = true;
        }
    }
    if (!pacing_) return 0;
    // The next frame is due a period after this one was; a late frame moves the schedule on.
    deadline_ = std::max(deadline_ + period_, now);
    return deadline_ - now;
}

} // namespace engine
