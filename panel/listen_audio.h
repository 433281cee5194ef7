// Listen's sound device, through SDL2's audio alone: 32-bit float, mono,
// at the panel's rate, SDL converting for the hardware. FLTK thread only.
//
// The device is open only while Listen is on, and SDL's audio is shut down
// with it, so with Listen off no thread of SDL's wakes. What SDL and the
// libraries under it say while a device is tried goes nowhere: the panel
// shows the reason instead.
#ifndef POLEZO_PANEL_LISTEN_AUDIO_H
#define POLEZO_PANEL_LISTEN_AUDIO_H

#include "listen_handoff.h"

#include <cstddef>

const int kListenBufferFrames = 256;  // 5.8 ms a buffer at 44100 Hz

// The buffer at rate fs: the power of two nearest to 5.8 ms, so that a
// buffer is as long in time at every rate (64 frames at 8000 Hz, 512 at
// 96000 Hz).
int listenBufferFrames(double fs);

// Whether a device opens at rate fs; the reason when not. Leaves nothing
// running.
int listenProbe(double fs, char *why, size_t size);

// Opens the device at s.fs and plays s, and what listenUpdate publishes
// after it.
int listenStart(const ListenSettings &s, char *why, size_t size);
void listenUpdate(const ListenSettings &s);
void listenStop(void);
int listenRunning(void);

// After settings that are not audible were published: returns once the
// callback has played the fade out to silence, or after maxSeconds.
void listenWaitSilent(double maxSeconds);
// Samples the guard has held at ±1 since the device opened.
long listenClipped(void);

// Returns once no callback that could have read older settings runs: then
// a loop they named may be freed.
void listenWaitOutCallback(void);

#endif
