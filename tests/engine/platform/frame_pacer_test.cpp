// The window's frame pacing on a clock the test drives: a swap that waits for the display sets the pace,
// one that does not is held to the display's period, and a late frame brings no burst after it.
#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using engine::FramePacer;

// Plays frames that take work seconds to make and whose swap returns swap seconds later; the waits the
// pacer asks for are slept on the same clock. Returns the clock at the end.
struct Loop {
    FramePacer& pacer;
    double now = 100;
    double waited = 0;
    double Run(int frames, double work, double swap) {
        for (int i = 0; i < frames; ++i) {
            pacer.FrameStarts(now);
            now += work + swap;
            const double wait = pacer.AfterSwap(now);
            EXPECT_GE(wait, 0);
            waited += wait;
            now += wait;
        }
        return now;
    }
};

TEST(FramePacer, HoldsFramesToTheDisplayWhereTheSwapDoesNotWait) {
    struct Case {
        const char* what;
        double hz;
        bool vsyncClaimed;
        double work, swap; // seconds per frame
        double period;     // the frame interval expected once the pacer has settled
    };
    const Case cases[] = {
        {"a swap that waits sets the pace", 60, true, 0.002, 1.0 / 60 - 0.002, 1.0 / 60},
        {"a claimed vsync whose swap returns at once", 60, true, 0.002, 0.0001, 1.0 / 60},
        {"no vsync at all", 60, false, 0.002, 0.0001, 1.0 / 60},
        {"a 144 Hz display without vsync", 144, false, 0.001, 0.0001, 1.0 / 144},
        {"a display that does not tell its rate", 0, false, 0.001, 0, 1.0 / 60},
        {"a rate no display has", 100000, true, 0.001, 0, 1.0 / 60},
        {"frames slower than the display are not held", 60, false, 0.030, 0, 0.030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer pacer(c.hz, c.vsyncClaimed);
        Loop loop{pacer};
        loop.Run(2 * FramePacer::kProbeFrames, c.work, c.swap); // settle: a claimed vsync gets checked
        const double from = loop.now;
        const int n = 120;
        loop.Run(n, c.work, c.swap);
        EXPECT_NEAR((loop.now - from) / n, c.period, 1e-9);
    }
}

TEST(FramePacer, AWaitingSwapIsTrustedAndNeverWaitedOnTop) {
    FramePacer pacer(60, true);
    Loop loop{pacer};
    loop.Run(10 * FramePacer::kProbeFrames, 0.004, 1.0 / 60 - 0.004);
    EXPECT_FALSE(pacer.pacing());
    EXPECT_EQ(loop.waited, 0);
}

TEST(FramePacer, ALateFrameMovesTheScheduleWithoutABurstAfterIt) {
    FramePacer pacer(60, false);
    Loop loop{pacer};
    loop.Run(10, 0.002, 0);
    // One frame of 100 ms (a scene load), then quick ones again: each of them still takes a period.
    pacer.FrameStarts(loop.now);
    loop.now += 0.1;
    EXPECT_EQ(pacer.AfterSwap(loop.now), 0);
    double last = loop.now;
    for (int i = 0; i < 5; ++i) {
        loop.Run(1, 0.002, 0);
        EXPECT_NEAR(loop.now - last, 1.0 / 60, 1e-9) << "frame " << i << " after the long one";
        last = loop.now;
    }
    // A pause (no frames for two seconds) is no debt either.
    loop.now += 2;
    last = loop.now;
    loop.Run(1, 0.002, 0);
    EXPECT_NEAR(loop.now - last, 1.0 / 60, 1e-9);
}

TEST(FramePacer, SaysOnceWhenItTakesOverFromAClaimedVsync) {
    FramePacer pacer(60, true);
    int told = 0;
    double now = 0;
    for (int i = 0; i < 5 * FramePacer::kProbeFrames; ++i) {
        pacer.FrameStarts(now);
        now += 0.001;
        now += pacer.AfterSwap(now);
        told += pacer.justStartedPacing();
    }
    EXPECT_TRUE(pacer.pacing());
    EXPECT_EQ(told, 1);
}

} // namespace
