// polezo-design step [LINE] [--samples N] and impulse: the line's output in
// time, as CSV, computed sample by sample as the viewer computes its trace.
#include "command.h"
#include "time_response.h"

#include <cmath>
#include <err.h>
#include <vector>

static const int kMaxSamples = 1000000;

static int runTime(const Call &call, void (*response)(SectionCoefficients, int, float *))
{
    double samples = 1024;
    if (!optionNumber(call, OPT_SAMPLES, &samples))
        return 2;
    if (!(samples == floor(samples) && samples >= 1 && samples <= kMaxSamples))
        return misuse(call, "--samples: \"%s\" must be a whole number from 1 to %d",
                      shown(call.value[OPT_SAMPLES]).text, kMaxSamples);
    Section s;
    if (int status = lineToExamine(call, "not a filter", &s))
        return status;
    std::vector<float> y((size_t)samples);
    response(sectionCoefficients(s), (int)samples, y.data());
    printf("n,y\n");
    for (size_t i = 0; i < y.size(); i++) {
        // An unstable line's output grows past a float and then is no number.
        if (!std::isfinite(y[i])) {
            warnx("the output passes the float range at n = %zu: the poles lie outside the unit circle", i);
            return 1;
        }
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
