// What a cascade's coefficients do, from the numbers themselves: for the
// quantized cascade, Quantized.value, which holds the target's integers
// and floats exactly.
#ifndef POLEZO_TARGET_QUANTIZED_H
#define POLEZO_TARGET_QUANTIZED_H

#include "arith.h"

struct StageRoot {
    double re, im;
    double radius;
    double hz;        // the angle as a frequency at the rate given
};

// Poles: the roots of z^2 + a1 z + a2. Zeros: of b0 z^2 + b1 z + b2, as
// many as the numerator's degree leaves (zeroCount 0 .. 2); silent when
// every b is 0. The upper (or larger real) root first.
struct StageRoots {
    StageRoot poles[2];
    StageRoot zeros[2];
    int zeroCount;
    int silent;
};
StageRoots stageRoots(Stage s, double rate);

// The stage's poles inside the unit circle: the stability triangle.
int stageStable(Stage s);

// |H| of the cascade in dB (-inf at a zero on the unit circle) and its
// phase in degrees at hz, from each factor written in sin^2(w/2) or
// cos^2(w/2), whichever end is nearer, in long double: near 0 Hz and near
// the Nyquist frequency the small differences of the coefficients keep
// their digits.
struct CascadePoint {
    double db;
    double phaseDeg;
};
CascadePoint cascadeResponse(const Stage *s, int n, double hz, double rate);
// The magnitude alone, the same way, for a curve.
double cascadeMagnitudeDb(const Stage *s, int n, double hz, double rate);

// The worst-case gain from the cascade's input to one internal node:
// the peak of |H| to it over frequency and its l1 norm (the sum of |h[n]|,
// the largest value a full-scale input can drive it to).
struct NodeGain {
    double peak;
    double l1;
};

// For each stage, the nodes the structures store: DF1 its output (its input
// is the stage before's), DF2 the state w = x / A, DF2T the states d1, d2.
struct StageHeadroom {
    NodeGain out;
    NodeGain w;
    NodeGain d1, d2;
};
struct Headroom {
    int stages;
    StageHeadroom stage[kMaxStages];
    int estimated;   // the impulse responses outlasted the length run: their tails extrapolated
};

// The impulse responses the l1 norms and the noise gains sum are run until
// the slowest pole has fallen by 1e-9, or for at most maxLength samples,
// past which each sum's tail is extrapolated from its last blocks as the
// slowest pole's geometric decay (what a drag frame can afford).
const int kExactImpulse = 1 << 19;
void cascadeHeadroom(const Stage *s, int n, Headroom *out, int maxLength = kExactImpulse);

// The output's round-off noise of the target, from the noise gain of each
// quantizer (fixed point only): power relative to a full-scale 1, in dB
// (dBFS as sox's "RMS lev dB" reads it), the mean of floor's error
// included. NaN for floating point.
double noiseFloorDbfs(const Quantized *q, Rounding r, int maxLength = kExactImpulse);

// The round-off noise of floating point (f32, f32-df2t, f64), which
// depends on the signal: for white noise uniform in [-level, level] at the
// input, each operation that rounds (DF1: five products and four sums a
// stage; DF2T: five products and four sums) errs by up to half a unit in
// the last place of its own result, evenly, independently of the others;
// a node's value is spread as the input is where it is a multiple of the
// input, else normally, its variance from its impulse response, so its
// error's variance is E[ulp(v)^2] / 12. A product by a power of two or
// zero, and a sum with a term that is always zero, are exact. Every error
// of a stage goes round through 1/A of that stage (DF2T's into d1 and d2
// come out one and two samples late), then through the later stages.
// NaN for fixed point.
double floatNoiseFloorDbfs(const Quantized *q, double level, int maxLength = kExactImpulse);

// The peak of the white noise the measurement below plays: 0.5 over the
// largest l1 norm of a stage's output, so that no stage can overflow.
double noiseTestLevel(const Quantized *q);

// The same measured: white noise in the format's own values, uniform in
// [-noiseTestLevel, noiseTestLevel], through the target and through the
// same coefficients in long double; the power of the difference.
double measuredNoiseDbfs(const Quantized *q, Rounding r, int samples);

#endif
