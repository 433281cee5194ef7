// polezo-design step [LINE] [--samples N] and impulse: the line's output in
// time, as CSV, computed sample by sample as the viewer computes its trace.
#include "command.h"
#include "time_response.h"

#include <cmath>
#include <vector>

static const int kMaxSamples = 1000000;

static int runTime(const Call &call, void (*response)(SectionCoefficients, int, float *))
{
    double samples = 1024;
    if (!optionNumber(call, OPT_SAMPLES, &samples))
        return 2;
    if (!(samples == floor(samples) && samples >= 1 && samples <= kMaxSamples))
        return misuse(call, "--samples: \"%s\" must be a whole number from 1 to %d", call.value[OPT_SAMPLES],
                      kMaxSamples);
    Section s;
    if (call.operandCount == 1) {
        if (!parseLineArgument(call, "LINE", call.operands[0], 0, &s))
            return 2;
    } else {
        s = readSections(nullptr);
    }
    std::vector<float> y((size_t)samples);
    response(sectionCoefficients(s), (int)samples, y.data());
    printf("n,y\n");
    for (size_t i = 0; i < y.size(); i++) {
        // An unstable line overflows to NaN, whatever its sign bit says.
        if (std::isnan(y[i]))
            printf("%zu,nan\n", i);
        else
            printf("%zu,%.9g\n", i, y[i] + 0.0);
    }
    return 0;
}

int runStep(const Call &call)
{
    return runTime(call, sectionStepResponse);
}

int runImpulse(const Call &call)
{
    return runTime(call, sectionImpulseResponse);
}
