// Polezo's shared state and constants (the arithmetic's own in constants.h).
//
// Ownership, so that nothing here is ever touched by two threads:
//   params     main thread. The reader never writes it; it hands whole
//              parameter sets over through handoff.h, and IdleStub copies
//              them in between two redraws.
//   outcoeffs  main thread, written by drawPolesNZeroes and read by
//   incoeffs   doNDrawWaveAndSpectrum in the same redraw.
//   sine       main thread, filled once before the event loop starts.
//   cosine
//   myWin      main thread, set before the reader exists.
#ifndef POLEZO_VIEWER_STATE_H
#define POLEZO_VIEWER_STATE_H

#include "constants.h"
#include "line_protocol.h"

const int kDefaultWidth = 640;
const int kDefaultHeight = 180;
const int kWindowX = 730;
const int kWindowY = 70;

// 33 outline steps need 34 entries: the last two are a full turn past the first two.
const int kTrigSteps = 32;
const int kTrigEntries = kTrigSteps + 2;

// Indices into params.
enum { POLE_FREQ, POLE_RADIUS, ZERO_FREQ, ZERO_RADIUS, PARAM_COUNT };
// params is what a parameter line sets, field for field.
static_assert((int)PARAM_COUNT == (int)LINE_FIELD_COUNT && (int)POLE_RADIUS == (int)LINE_POLE_RADIUS &&
                  (int)ZERO_FREQ == (int)LINE_ZERO_HZ,
              "params in the order of a line's fields");

extern float params[PARAM_COUNT];  // pole Hz, pole radius, zero Hz, zero radius
extern float outcoeffs[2];         // a1, a2: feedback of the pole pair
extern float incoeffs[2];          // b1, b2: feed-forward of the zero pair
extern float sine[kTrigEntries];   // sin(i * kTwoPi / 32)
extern float cosine[kTrigEntries]; // cos(i * kTwoPi / 32)
extern int myWin;                  // GLUT id of the one window

// Fills sine and cosine; main calls it once.
void fillTrigTables(void);

#endif
