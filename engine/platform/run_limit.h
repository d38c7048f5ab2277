#pragma once
// How far a run goes, in a window as headless: --frames N, --seconds S of the run's clock (advertisements
// included), and whatever else the caller asks (the bot's --stages). On a fixed frame time the limit is a
// whole number of frames, so that the same options stop every run on the same frame.
#include "engine/platform/options.h"

#include <functional>

namespace engine {

class RunLimit {
public:
    // fixedDt: the frame time every frame steps (0 when frames follow the real clock). defaultSeconds:
    // how long a run with neither option goes (negative: until something else stops it).
    RunLimit(const RunOptions& opts, double fixedDt, double defaultSeconds);

    // Counts one frame that moved the run's clock by seconds; true once the run has gone as far as asked
    // (stop() is asked only when the options have not ended it).
    bool Count(double seconds, const std::function<bool()>& stop = {});
    long long frames() const { return frames_; }
    double seconds() const { return seconds_; }
    // True when no frames are to run at all (--frames 0, or --seconds shorter than a frame).
    bool Empty() const { return maxFrames_ == 0 || maxSeconds_ == 0; }

private:
    long long maxFrames_ = -1; // negative: no frame limit
    double maxSeconds_ = -1;   // negative: no time limit (a fixed frame time turns it into frames)
    long long frames_ = 0;
    double seconds_ = 0;
};

} // namespace engine
