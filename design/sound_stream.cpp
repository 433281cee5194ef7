#include "sound_stream.h"

#include <cmath>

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

void streamStart(StreamFilter *f, StreamTarget t)
{
    f->s1 = f->s2 = 0;
    targetValues(t, f->to);
    for (int i = 0; i < RAMP_COUNT; i++)
        f->now[i] = f->from[i] = f->to[i];
    f->rampStep = kRampSamples;
    f->audible = t.audible;
    f->fade = t.audible ? 1 : 0;
    f->resets = 0;
}

void streamRetarget(StreamFilter *f, StreamTarget t)
{
    f->audible = t.audible;
    if (!t.audible)
        return;  // the fade alone; the coefficients stay where they can run
    for (int i = 0; i < RAMP_COUNT; i++)
        f->from[i] = f->now[i];
    targetValues(t, f->to);
    f->rampStep = 0;
}

// Clamping, not scaling: a sample the level rule put within ±1 stays exact.
static float guard(double y)
{
    if (y > 1)
        return 1;
    if (y < -1)
        return -1;
    return (float)y;
}

void streamProcess(StreamFilter *f, const float *in, float *out, int n)
{
    double fadeStep = 1.0 / kFadeSamples;
    for (int i = 0; i < n; i++) {
        if (f->rampStep < kRampSamples) {
            f->rampStep++;
            double p = (double)f->rampStep / kRampSamples;
            for (int k = 0; k < RAMP_COUNT; k++)
                f->now[k] = f->rampStep == kRampSamples ? f->to[k] : f->from[k] + (f->to[k] - f->from[k]) * p;
        }
        if (f->audible)
            f->fade = f->fade + fadeStep < 1 ? f->fade + fadeStep : 1;
        else
            f->fade = f->fade - fadeStep > 0 ? f->fade - fadeStep : 0;

        double x = in[i];
        if (!std::isfinite(x))
            x = 0;
        x *= f->now[RAMP_GAIN];
        double y = x + f->s1;
        f->s1 = f->now[RAMP_B1] * x + f->now[RAMP_A1] * y + f->s2;
        f->s2 = f->now[RAMP_B2] * x + f->now[RAMP_A2] * y;
        if (!std::isfinite(y) || !std::isfinite(f->s1) || !std::isfinite(f->s2)) {
            f->s1 = f->s2 = 0;
            f->resets++;
            y = 0;
        }
        out[i] = guard(y * f->fade);
    }
}

int streamMuted(const StreamFilter *f)
{
    return !f->audible && f->fade == 0;
}
