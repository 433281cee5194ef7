// Zero-input limit cycles: each stage of the quantized cascade, alone and
// with no input, run in the target's arithmetic from its worst initial
// states until its state repeats (Brent's cycle finding, no memory of the
// path) or dies out.
//
// The worst states: a limit cycle's output y is the response of 1/A to the
// rounding errors alone, so |y| <= l1(1/A) e, e the largest error (1 LSB
// floor, 1/2 nearest); the search starts on the corners and edges of that
// box, where the largest cycles begin, and at a few small states.
#ifndef POLEZO_TARGET_LIMIT_CYCLE_H
#define POLEZO_TARGET_LIMIT_CYCLE_H

#include "arith.h"

enum CycleVerdict {
    CYCLE_DIES,          // every start reaches the zero state
    CYCLE_STUCK,         // a constant output other than 0
    CYCLE_OSCILLATES,    // a period of 2 or more
    CYCLE_UNDECIDED,     // no repeat within the steps allowed
    CYCLE_UNSTABLE,      // the quantized poles are not inside the circle: not looked for
};

struct StageCycle {
    CycleVerdict verdict;
    double amplitude;    // the largest |y| over the cycle: in LSB (fixed point) or as a value (floats)
    double value;        // the output it is stuck at, signed
    long period;         // in samples; 1 when stuck
    double startY1, startY2;  // the initial y[n-1], y[n-2] (LSB) or d1, d2 that led there
    long steps;          // samples run, over every start
};

struct CycleReport {
    int stages;
    StageCycle stage[kMaxStages];
    int worst;           // the stage with the largest cycle, -1 when none has one
};

const long kCycleSteps = 1L << 20;   // per start

void findLimitCycles(const Quantized *q, Rounding r, long maxSteps, CycleReport *out);

const char *cycleVerdictName(CycleVerdict v);

#endif
