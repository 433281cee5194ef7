// When a waiting set is drawn, and how long the main thread sleeps before it.
// The frame is written out as 1/120 s here, not taken from the header, so a
// change of rate shows up as a failing table.
#include "frame_pacing.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const double kFrame = 1.0 / 120;  // 8.333... ms
const double kT = 5000.25;        // some moment on a clock counted from boot

struct Case {
    const char *what;
    int setWaiting;
    double now, lastFrame;
    int waitMs;
};

const Case kCases[] = {
    {"nothing waits: sleep until there is work", 0, kT, kT - 1, -1},
    {"nothing waits, right after a picture", 0, kT, kT, -1},
    {"the first set ever is drawn at once", 1, kT, -1e9, 0},
    {"a set after a quiet moment is drawn at once", 1, kT, kT - 2.5, 0},
    {"a frame to the nanosecond after the last picture", 1, kT + kFrame, kT, 0},
    {"a frame and a bit", 1, kT, kT - kFrame - 1e-6, 0},
    {"right after a picture: the whole frame, rounded up", 1, kT, kT, 9},
    {"the time one redraw takes after a picture", 1, kT + 0.0014, kT, 7},
    {"a microsecond of the frame left still sleeps", 1, kT + kFrame - 1e-6, kT, 1},
    {"a last picture ahead of the clock waits no more than a frame", 1, kT, kT + 60, 9},
    {"an unknown last picture never holds a set", 1, kT, NAN, 0},
};

TEST(FramePacing, DecidesBetweenDrawingNowAndSleeping)
{
    for (const Case &c : kCases)
        EXPECT_EQ(frameWaitMs(c.setWaiting, c.now, c.lastFrame), c.waitMs) << c.what;
}

// Sleeping what it says, then asking again, ends in a picture no sooner than
// a frame after the last and no later than a millisecond past it, from
// anywhere inside the frame, after one sleep: never a spin.
TEST(FramePacing, SleepingAsToldReachesTheFrameWithoutSpinning)
{
    for (int step = 0; step <= 1000; step++) {
        double last = kT;
        double now = kT + kFrame * step / 1000.0;
        int sleeps = 0;
        int ms;
        while ((ms = frameWaitMs(1, now, last)) > 0) {
            now += ms / 1000.0;
            sleeps++;
            ASSERT_LE(sleeps, 1) << "at step " << step;
        }
        ASSERT_EQ(ms, 0);
        // A nanosecond either way for the sums' rounding.
        EXPECT_GE(now - last, kFrame - 1e-9) << "at step " << step;
        EXPECT_LE(now - last, kFrame + 0.001 + 1e-9) << "at step " << step;
    }
}

}  // namespace
