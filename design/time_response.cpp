#include "time_response.h"

#include "filter.h"

// x is the input at n = 0, held is the input after it.
static void run(SectionCoefficients c, float x, float held, int count, float *out)
{
    Coeffs a = {c.a1, c.a2}, b = {c.b1, c.b2};
    SectionState s = {0, 0, 0, 0};
    for (int n = 0; n < count; n++)
        out[n] = sectionOutput(a, b, n == 0 ? x : held, &s);
}

void sectionImpulseResponse(SectionCoefficients c, int count, float *out)
{
    run(c, 1, 0, count, out);
}

void sectionStepResponse(SectionCoefficients c, int count, float *out)
{
    run(c, 1, 1, count, out);
}
