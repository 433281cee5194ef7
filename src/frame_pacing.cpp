#include "frame_pacing.h"

#include <cmath>

int frameWaitMs(int setWaiting, double now, double lastFrame)
{
    if (!setWaiting)
        return -1;
    double left = lastFrame + kFrameInterval - now;
    // NaN draws too: a set must never be left behind.
    if (!(left > 0))
        return 0;
    // A last frame "in the future" would hold the set for longer than a frame.
    if (left > kFrameInterval)
        left = kFrameInterval;
    return (int)std::ceil(left * 1000);
}
