#include "engine/platform/run_limit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A clock that sums frame times in floats lands a hair short of a round figure.
constexpr double kRoundingSlackSeconds = 1e-6;
} // namespace

RunLimit::RunLimit(const RunOptions& opts, double fixedDt, double defaultSeconds) {
    maxFrames_ = opts.frames.value_or(-1);
    if (!opts.frames && !opts.seconds) {
        if (defaultSeconds < 0) return;
        if (fixedDt > 0) {
            maxFrames_ = std::llround(defaultSeconds / fixedDt);
            return;
        }
    }
    const double seconds = opts.seconds.value_or(opts.frames ? -1 : defaultSeconds);
    if (seconds < 0) return;
    if (fixedDt > 0) {
        // Whole frames that fit in the time asked for.
        const long long n = static_cast<long long>(std::floor(seconds / fixedDt + kRoundingSlackSeconds));
        maxFrames_ = maxFrames_ < 0 ? n : std::min(maxFrames_, n);
    } else {
        maxSeconds_ = seconds;
    }
}

bool RunLimit::Count(double seconds, const std::function<bool()>& stop) {
    frames_++;
    seconds_ += seconds;
    if (maxFrames_ >= 0 && frames_ >= maxFrames_) return true;
    if (maxSeconds_ >= 0 && seconds_ + kRoundingSlackSeconds >= maxSeconds_) return true;
    return stop && stop();
}

} // namespace engine
