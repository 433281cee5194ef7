#include "sound_stream.h"

#include <cfloat>
#include <cmath>

// Whole samples, with a hair of slack for a product such as 0.005 * 44100
// that lands a rounding below a whole number.
static int samplesOf(double seconds, double fs)
{
    int n = (int)floor(seconds * fs + 1e-9);
    return n > 1 ? n : 1;
}

int rampSamples(double fs)
{
    return samplesOf(kRampSeconds, fs);
}

int fadeSamples(double fs)
{
    return samplesOf(kFadeSeconds, fs);
}

double levelGain(SectionCoefficients c, LevelRule level)
{
    if (level.raw)
        return 1;
    double peak = sectionPeak(c).db;
    if (!std::isfinite(peak))
        return 0;
    return pow(10.0, (level.levelDb - peak) / 20);
}

StreamTarget streamTarget(Section s, LevelRule level, int runUnstable)
{
    StreamTarget t;
    t.c = sectionCoefficients(s);
    t.audible = runUnstable || sectionStability(t.c) == STABLE;
    t.gain = t.audible ? levelGain(t.c, level) : 0;
    return t;
}

static void targetValues(StreamTarget t, double v[RAMP_COUNT])
{
    v[RAMP_A1] = t.c.a1;
    v[RAMP_A2] = t.c.a2;
    v[RAMP_B1] = t.c.b1;
    v[RAMP_B2] = t.c.b2;
    v[RAMP_GAIN] = t.gain;
}

// The section's own peak gain, as a ratio.
static double peakGain(const double v[RAMP_COUNT])
{
    return termsPeakGain({v[RAMP_A1], v[RAMP_A2], v[RAMP_B1], v[RAMP_B2]});
}

// The peak the ear hears from these values: g times the section's peak gain.
static double playedPeak(const double v[RAMP_COUNT])
{
    return v[RAMP_GAIN] * peakGain(v);
}

// Held at v from now on, with no ramp.
static void holdAt(StreamFilter *f, const double v[RAMP_COUNT])
{
    for (int i = 0; i < RAMP_COUNT; i++)
        f->now[i] = f->from[i] = f->to[i] = v[i];
    f->nowPeak = f->fromPeak = f->toPeak = playedPeak(v);
    f->rampStep = f->rampLength;
}

void streamStart(StreamFilter *f, StreamTarget t, double fs)
{
    f->s1 = f->s2 = 0;
    f->rampLength = rampSamples(fs);
    f->fadeLength = fadeSamples(fs);
    // A target not heard leaves a wire at no gain: nothing of it is ever run.
    double v[RAMP_COUNT] = {0, 0, 0, 0, 0};
    if (t.audible)
        targetValues(t, v);
    holdAt(f, v);
    f->audible = t.audible;
    f->fade = t.audible ? 1 : 0;
    f->resets = 0;
    f->unbounded = 0;
    f->clipped = 0;
}

void streamRetarget(StreamFilter *f, StreamTarget t)
{
    f->audible = t.audible;
    if (!t.audible)
        return;  // the fade alone; the coefficients stay where they can run
    double v[RAMP_COUNT];
    targetValues(t, v);
    if (f->fade == 0) {
        // After silence: what rang in the state belongs to what was
        // silenced, and a ramp from there would play it back.
        f->s1 = f->s2 = 0;
        holdAt(f, v);
        return;
    }
    for (int i = 0; i < RAMP_COUNT; i++) {
        f->from[i] = f->now[i];
        f->to[i] = v[i];
    }
    f->fromPeak = f->nowPeak;
    f->toPeak = playedPeak(v);
    f->rampStep = 0;
}

// One step further along the ramp: the coefficients on their line, and the
// gain that puts this point's peak on the line between the two ends' peaks.
static void rampStep(StreamFilter *f)
{
    f->rampStep++;
    if (f->rampStep == f->rampLength) {
        for (int k = 0; k < RAMP_COUNT; k++)
            f->now[k] = f->to[k];
        f->nowPeak = f->toPeak;
        return;
    }
    double p = (double)f->rampStep / f->rampLength;
    for (int k = 0; k < RAMP_COUNT; k++)
        f->now[k] = f->from[k] + (f->to[k] - f->from[k]) * p;
    double peak = f->fromPeak + (f->toPeak - f->fromPeak) * p;
    double sectionGain = peakGain(f->now);
    if (std::isfinite(peak) && sectionGain > 0 && std::isfinite(sectionGain)) {
        f->now[RAMP_GAIN] = peak / sectionGain;
        f->nowPeak = peak;
    } else {
        f->nowPeak = playedPeak(f->now);  // a raw unstable end: the straight line is all there is
    }
}

// Clamping, not scaling: a sample the level rule put within ±1 stays exact.
// A float file holds what lies beyond, and gets it.
static inline float guard(double y, int unbounded, long *clipped)
{
    if (unbounded)
        return (float)fmax(-FLT_MAX, fmin(FLT_MAX, y));  // finite as a float too
    if (y > 1) {
        ++*clipped;
        return 1;
    }
    if (y < -1) {
        ++*clipped;
        return -1;
    }
    return (float)y;
}

// One sample of the transposed form. The terms are grouped so that the
// chain from one output to the next is a multiply and two adds; a state
// gone to inf or NaN is cleared and the sample is silent.
static inline double tick(double x, const double v[RAMP_COUNT], double *s1, double *s2, long *resets)
{
    if (!std::isfinite(x))
        x = 0;
    x *= v[RAMP_GAIN];
    double y = x + *s1;
    double t1 = v[RAMP_A1] * y + (v[RAMP_B1] * x + *s2);
    double t2 = v[RAMP_A2] * y + v[RAMP_B2] * x;
    if (!std::isfinite(y + t1 + t2)) {
        *s1 = *s2 = 0;
        ++*resets;
        return 0;
    }
    *s1 = t1;
    *s2 = t2;
    return y;
}

// Nothing moving: the values and the state held in locals.
static void steadyRun(StreamFilter *f, const float *in, float *out, int n)
{
    double v[RAMP_COUNT];
    for (int k = 0; k < RAMP_COUNT; k++)
        v[k] = f->now[k];
    double fade = f->fade, s1 = f->s1, s2 = f->s2;
    long resets = f->resets, clipped = f->clipped;
    int unbounded = f->unbounded;
    for (int i = 0; i < n; i++)
        out[i] = guard(tick(in[i], v, &s1, &s2, &resets) * fade, unbounded, &clipped);
    f->s1 = s1;
    f->s2 = s2;
    f->resets = resets;
    f->clipped = clipped;
}

void streamProcess(StreamFilter *f, const float *in, float *out, int n)
{
    if (f->rampStep >= f->rampLength && f->fade == (f->audible ? 1 : 0)) {
        steadyRun(f, in, out, n);
        return;
    }
    double fadeStep = 1.0 / f->fadeLength;
    for (int i = 0; i < n; i++) {
        if (f->rampStep < f->rampLength)
            rampStep(f);
        // Within half a step of the end is the end: steps of 1/132 do not
        // add up to 1 exactly.
        if (f->audible)
            f->fade = f->fade + fadeStep < 1 - fadeStep / 2 ? f->fade + fadeStep : 1;
        else
            f->fade = f->fade - fadeStep > fadeStep / 2 ? f->fade - fadeStep : 0;
        out[i] = guard(tick(in[i], f->now, &f->s1, &f->s2, &f->resets) * f->fade, f->unbounded, &f->clipped);
    }
}

int streamMuted(const StreamFilter *f)
{
    return !f->audible && f->fade == 0;
}
