// When the main thread draws a parameter set the reader has handed over.
//
// A line that comes after a quiet moment is drawn at once. While lines keep
// coming faster than that, the sets stay in the hand-off, where each folds
// into the next, and the newest is drawn once a frame interval has passed
// since the last picture of a set. No screen shows more, and the drawing
// (most of it in the software rasteriser's threads) is what a flood of lines
// would otherwise cost.
#ifndef POLEZO_FRAME_PACING_H
#define POLEZO_FRAME_PACING_H

// 120 pictures a second: as many as the fastest common screens show, twice
// what most do, and short enough that no one can tell the wait from live.
const double kFrameInterval = 1.0 / 120;

// What to do about the hand-off at time now (seconds on a clock that never
// steps back), the last picture of a set having been taken at lastFrame:
//   0   draw the waiting set now;
//   > 0 sleep at most this many milliseconds, woken early only by other work;
//   -1  nothing waits: sleep until there is work.
// Rounded up, since poll counts in whole milliseconds: a frame may come up
// to a millisecond late, never early.
int frameWaitMs(int setWaiting, double now, double lastFrame);

#endif
