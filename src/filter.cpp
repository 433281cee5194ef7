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

Pair pairMarkCentre(float freq, float radius)
{
    double theta = pairAngle(freq);
    float g = markScale(radius);
    float px = (float)(g * cos(theta));
    float py = (float)(g * 0.9 * sin(theta));
    Pair centre = {(float)(0.75 + 0.25 * px), py};
    return centre;
}

int pairMarkShown(float radius)
{
    return markScale(radius) > 0.01;
}

Pair poleCoefficients(float freq, float radius)
{
    Pair a = {(float)(2 * radius * cos(pairAngle(freq))), (float)(-radius * (double)radius)};
    return a;
}

Pair zeroCoefficients(float freq, float radius)
{
    Pair b = {(float)(-2 * radius * cos(pairAngle(freq))), (float)(radius * (double)radius)};
    return b;
}

int isFixedZeroPair(float freq, float radius)
{
    return freq == -1 && radius == -1;
}

Pair fixedZeroCoefficients(void)
{
    Pair b = {0, -1};
    return b;
}

void impulseResponse(Pair a, Pair b, float out[kTraceSamples])
{
    float in0 = 1, in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    for (int n = 0; n < kTraceSamples; n++) {
        float v = (float)((double)b.first * in1 + in0 + (double)b.second * in2);
        float y = (float)((double)a.first * out1 + (double)a.second * out2 + v);
        in2 = in1;
        in1 = in0;
        in0 = 0;
        out2 = out1;
        out1 = y;
        out[n] = y;
    }
}
