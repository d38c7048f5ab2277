#pragma once
// Holds a window's frames to the display's refresh, whatever the driver claims about vsync: the time
// from one frame's start to the end of its swap is measured, and while those intervals stay well under
// a refresh period (a swap that does not wait, as on the offscreen and software drivers) the pacer has
// the shell wait out the rest of the period itself. A swap that does wait is left to set the pace.
#include <array>

namespace engine {

class FramePacer {
public:
    // Refresh rates outside this range are taken for a driver's mistake (0 is "unknown").
    static constexpr double kMinDisplayHz = 24;
    static constexpr double kMaxDisplayHz = 500;
    static constexpr double kDefaultDisplayHz = 60;
    // Frames measured each time a claimed vsync is checked.
    static constexpr int kProbeFrames = 30;
    // A swap holds the frames when their median interval is at least this share of the period.
    static constexpr double kHeldShare = 0.75;

    // displayHz: the display's refresh rate as reported (0 when unknown); vsyncClaimed: the driver
    // accepted a swap interval, so the swap may wait for the display.
    FramePacer(double displayHz, bool vsyncClaimed);

    // Called once a frame's swap has returned, at now (seconds on a steady clock): how many seconds to
    // wait before the next frame starts.
    double AfterSwap(double now);
    // Tells the pacer the next frame starts at now (after the wait, a pause or a hitch it has no part in).
    void FrameStarts(double now);

    double period() const { return period_; }
    // The shell paces the frames itself (the swap does not hold them).
    bool pacing() const { return pacing_; }
    // True on the one call of AfterSwap that found a claimed vsync not to hold.
    bool justStartedPacing() const { return justStarted_; }

private:
    double period_;
    bool pacing_;
    bool justStarted_ = false;
    bool started_ = false;
    double frameStart_ = 0;
    double deadline_ = 0; // when the next frame is due while pacing
    std::array<double, kProbeFrames> intervals_{};
    int measured_ = 0;
};

} // namespace engine
