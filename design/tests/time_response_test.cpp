// The impulse and step responses: the viewer's trace, the step as the running
// sum of the impulse response, and both against the recurrence in long double.
#include "time_response.h"

#include "filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

typedef long double LD;

const Section kLines[] = {
    {700, 0.99f, 4500, 0.9f},
    {20, 0.9995f, 0, 0},
    {3000, 0.95f, -1, -1},
    {709.5f, 0.904f, 22050, 1},
    {0, 0.998f, 0, 1},
};

// y[n] = x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2], in long double.
std::vector<LD> recurrence(SectionCoefficients c, int count, int step)
{
    std::vector<LD> y(count);
    for (int n = 0; n < count; n++) {
        auto x = [&](int k) -> LD { return k < 0 ? 0 : (step || k == 0) ? 1 : 0; };
        auto out = [&](int k) -> LD { return k < 0 ? 0 : y[k]; };
        y[n] = x(n) + c.b1 * x(n - 1) + c.b2 * x(n - 2) + c.a1 * out(n - 1) + c.a2 * out(n - 2);
    }
    return y;
}

// Its first 1024 samples are what Polezo draws, to the bit.
TEST(ImpulseResponse, IsTheViewersTrace)
{
    for (Section s : kLines) {
        SectionCoefficients c = sectionCoefficients(s);
        float trace[kTraceSamples];
        impulseResponse({c.a1, c.a2}, {c.b1, c.b2}, trace);
        std::vector<float> got(2000);
        sectionImpulseResponse(c, 2000, got.data());
        for (int n = 0; n < kTraceSamples; n++)
            ASSERT_EQ(trace[n], got[n]) << s.poleHz << " at " << n;
    }
}

// In exact arithmetic the step response is the running sum of the impulse
// response; in the viewer's floats it stays within the roundings of it that
// poles near the circle (1 / (1 - r)) amplify, and both stay as near the
// long double recurrence.
TEST(StepResponse, IsTheRunningSumOfTheImpulseResponse)
{
    const int count = 4096;
    for (Section s : kLines) {
        SectionCoefficients c = sectionCoefficients(s);
        std::vector<float> h(count), step(count);
        sectionImpulseResponse(c, count, h.data());
        sectionStepResponse(c, count, step.data());
        std::vector<LD> exactStep = recurrence(c, count, 1), exactImpulse = recurrence(c, count, 0);
        LD sum = 0, largest = 0;
        for (int n = 0; n < count; n++)
            largest = fmaxl(largest, fabsl(exactStep[n]));
        double tolerance = 1e-6 / (1 - s.poleRadius) * (double)largest;
        for (int n = 0; n < count; n++) {
            sum += h[n];
            ASSERT_NEAR((double)sum, step[n], tolerance) << s.poleHz << " at " << n;
            ASSERT_NEAR((double)exactStep[n], step[n], tolerance) << s.poleHz << " at " << n;
            ASSERT_NEAR((double)exactImpulse[n], h[n], tolerance) << s.poleHz << " at " << n;
        }
    }
}

// A damped section's step settles on its gain at 0 Hz,
// (1 + b1 + b2) / (1 - a1 - a2); a high-pass's on 0.
TEST(StepResponse, SettlesOnTheGainAtDc)
{
    const Section lines[] = {{700, 0.9f, 4500, 0.9f}, {709.5f, 0.904f, 22050, 1}, {709.5f, 0.904f, 0, 1}};
    for (Section s : lines) {
        SectionCoefficients c = sectionCoefficients(s);
        std::vector<float> step(2000);
        sectionStepResponse(c, 2000, step.data());
        LD dc = (1 + (LD)c.b1 + c.b2) / (1 - (LD)c.a1 - c.a2);
        EXPECT_NEAR((double)dc, step.back(), 1e-5 * fmax(1, fabs((double)dc))) << s.poleHz;
        EXPECT_EQ(1, step[0]);
    }
}

}  // namespace
