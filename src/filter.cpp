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

void impulseResponse(Coeffs a, Coeffs b, float out[kTraceSamples])
{
    float in0 = 1, in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    for (int n = 0; n < kTraceSamples; n++) {
        float v = (float)((double)b.c1 * in1 + in0 + (double)b.c2 * in2);
        float y = (float)((double)a.c1 * out1 + (double)a.c2 * out2 + v);
        in2 = in1;
        in1 = in0;
        in0 = 0;
        out2 = out1;
        out1 = y;
        out[n] = y;
    }
}
