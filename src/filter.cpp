#include "filter.h"

#include "viewer_state.h"

#include <cmath>

static double pairAngle(float freq)
{
    return freq / kSampleRate * kTwoPi;
}

// The z-plane's unit circle is drawn at 0.8 of the mark scale.
static float markScale(float radius)
{
    return (float)(radius * (double)0.8f);
}

Point pairMarkCentre(float freq, float radius)
{
    double theta = pairAngle(freq);
    float g = markScale(radius);
    float px = (float)(g * cos(theta));
    float py = (float)(g * 0.9 * sin(theta));
    Point centre = {(float)(0.75 + 0.25 * px), py};
    return centre;
}

int pairMarkShown(float radius)
{
    return markScale(radius) > 0.01;
}

Coeffs poleCoefficients(float freq, float radius)
{
    Coeffs a = {(float)(2 * radius * cos(pairAngle(freq))), (float)(-radius * (double)radius)};
    return a;
}

Coeffs zeroCoefficients(float freq, float radius)
{
    Coeffs b = {(float)(-2 * radius * cos(pairAngle(freq))), (float)(radius * (double)radius)};
    return b;
}

int isFixedZeroPair(float freq, float radius)
{
    return freq == -1 && radius == -1;
}

Coeffs fixedZeroCoefficients(void)
{
    Coeffs b = {0, -1};
    return b;
}

float sectionOutput(Coeffs a, Coeffs b, float x, SectionState *s)
{
    float v = (float)((double)b.c1 * s->in1 + x + (double)b.c2 * s->in2);
    float y = (float)((double)a.c1 * s->out1 + (double)a.c2 * s->out2 + v);
    s->in2 = s->in1;
    s->in1 = x;
    s->out2 = s->out1;
    s->out1 = y;
    return y;
}

void impulseResponse(Coeffs a, Coeffs b, float out[kTraceSamples])
{
    SectionState s = {0, 0, 0, 0};
    for (int n = 0; n < kTraceSamples; n++)
        out[n] = sectionOutput(a, b, n == 0 ? 1 : 0, &s);
}
