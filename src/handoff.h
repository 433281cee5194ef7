// The one channel from the reader thread to the main thread.
//
// The reader finishes a whole parameter set and hands it over with
// handoffParams, or asks for the end with handoffExit. The main thread sleeps
// until handoffWakeFd() is readable and then takes what is pending with
// handoffTake. Sets that arrive between two takes fold into the newest, so a
// redraw always shows one complete line, and the latest.
//
// The main thread may also look without taking (handoffPeek) and leave a set
// waiting while a frame runs out: until it takes, further sets only fold in
// and wake nobody, and only "Exit" wakes it again.
#ifndef POLEZO_HANDOFF_H
#define POLEZO_HANDOFF_H

#include "viewer_state.h"

enum {
    HANDOFF_REDRAW = 1,  // a new parameter set waits
    HANDOFF_EXIT = 2,    // "Exit" was read; the reader has finished
};

// Main thread, before the reader starts. Returns 0, or -1 if no wake-up pipe.
int handoffOpen(void);

// Reader thread.
void handoffParams(const float values[PARAM_COUNT]);
void handoffExit(void);

// Main thread.
int handoffWakeFd(void);
int handoffTake(float values[PARAM_COUNT]);  // HANDOFF_* bits; fills values on REDRAW
int handoffPeek(void);                       // HANDOFF_* bits, left pending; ends the wake-up

#endif
