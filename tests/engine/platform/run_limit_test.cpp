// How far a run goes: frames, seconds of the run's clock on a fixed or a real frame time, the caller's
// own stop, and the defaults of headless and window runs.
#include "engine/platform/run_limit.h"

#include <gtest/gtest.h>

namespace {

using engine::RunLimit;
using engine::RunOptions;

TEST(RunLimit, StopsOnTheFrameTheOptionsAskFor) {
    struct Case {
        const char* what;
        std::optional<long long> frames;
        std::optional<double> seconds;
        double fixedDt;        // 0: frames follow the real clock
        double defaultSeconds; // negative: no default
        double frameSeconds;   // what each frame adds to the run's clock
        long long expected;    // frames played; -1: the run goes on (checked to 10000 frames)
    };
    const Case cases[] = {
        {"frames", 3, {}, 1.0 / 60, 10, 1.0 / 60, 3},
        {"no frames at all", 0, {}, 1.0 / 60, 10, 1.0 / 60, 0},
        {"seconds on a fixed frame time", {}, 0.5, 1.0 / 60, 10, 1.0 / 60, 30},
        {"seconds not a whole number of frames", {}, 0.51, 0.1, 10, 0.1, 5},
        {"seconds in float frame times", {}, 1, 1.0 / 60, -1, static_cast<float>(1.0 / 60), 60},
        {"the fewer of frames and seconds", 7, 0.5, 1.0 / 60, 10, 1.0 / 60, 7},
        {"the fewer of seconds and frames", 70, 0.5, 1.0 / 60, 10, 1.0 / 60, 30},
        {"the headless default", {}, {}, 1.0 / 60, 10, 1.0 / 60, 600},
        {"seconds on the real clock", {}, 0.5, 0, -1, 0.02, 25},
        {"real frames of uneven length", {}, 0.05, 0, -1, 0.03, 2},
        {"seconds shorter than a frame", {}, 0.001, 1.0 / 60, 10, 1.0 / 60, 0},
        {"a window with no limit", {}, {}, 0, -1, 1.0 / 60, -1},
        {"a window on a fixed frame time with no limit", {}, {}, 1.0 / 60, -1, 1.0 / 60, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions o;
        o.frames = c.frames;
        o.seconds = c.seconds;
        RunLimit limit(o, c.fixedDt, c.defaultSeconds);
        long long played = 0;
        if (!limit.Empty())
            while (played < 10000) {
                played++;
                if (limit.Count(c.frameSeconds)) break;
            }
        EXPECT_EQ(played, c.expected < 0 ? 10000 : c.expected);
        EXPECT_EQ(limit.frames(), played);
    }
}

TEST(RunLimit, AsksTheCallersStopAfterEveryFrameUntilTheOptionsEndTheRun) {
    RunOptions o;
    o.frames = 5;
    RunLimit limit(o, 1.0 / 60, -1);
    int asked = 0;
    auto stopAtThree = [&] { return ++asked == 3; };
    EXPECT_FALSE(limit.Count(1.0 / 60, stopAtThree));
    EXPECT_FALSE(limit.Count(1.0 / 60, stopAtThree));
    EXPECT_TRUE(limit.Count(1.0 / 60, stopAtThree));
    EXPECT_DOUBLE_EQ(limit.seconds(), 3.0 / 60);
}

} // namespace
