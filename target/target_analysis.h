// Everything the quantized cascade is shown with, in one call of a bounded
// cost, for a panel following a drag: the quantization, every stage's
// roots, the response at the frequencies asked, the headroom, the limit
// cycles within a budget of samples, and the modelled noise floor.
#ifndef POLEZO_TARGET_TARGET_ANALYSIS_H
#define POLEZO_TARGET_TARGET_ANALYSIS_H

#include "limit_cycle.h"
#include "quantized.h"

// Samples per start of the limit-cycle search within a drag frame; a
// cycle not found by then is said to be undecided.
const long kFrameCycleSteps = 1 << 9;
// Samples of the impulse responses the headroom and the noise gains run;
// past them the sums are extrapolated, within about 10 % (under 1 dB) of
// the whole ones for sections as sharp as a 60 Hz notch at Q 30.
const int kFrameImpulse = 1 << 13;

struct TargetAnalysis {
    int ok;              // 0: the coefficients cannot be held; why says so
    char why[256];
    Quantized q;
    StageRoots roots[kMaxStages];
    int stable;          // every quantized stage's poles inside the circle
    Headroom headroom;
    CycleReport cycles;
    double noiseDbfs;    // NaN for floats
};

// db (points values) gets the quantized cascade's magnitude at hz.
void analyzeTarget(const Stage *stages, int n, Arith a, Rounding r, double rate, const double *hz, double *db,
                   int points, long cycleSteps, TargetAnalysis *out);

#endif
