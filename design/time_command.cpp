// polezo-design step [LINE] [--samples N] and impulse: the line's output in
// time, as CSV, computed sample by sample as the viewer computes its trace;
// a cascade's, on standard input, run in double.
#include "command.h"
#include "time_response.h"
#include "cascade_run.h"

#include <cmath>
#include <err.h>
#include <vector>

static const int kMaxSamples = 1000000;

// A cascade's response, in double: the chain run on an impulse or a step.
static int cascadeTime(const Cascade &c, int samples, int step)
{
    if (!cascadeStable(c)) {
        warnx("a section's poles are on or outside the unit circle: its output grows without end");
        return 1;
    }
    CascadeRun run;
    cascadeRunStart(&run, c);
    std::vector<double> y(samples);
    for (int i = 0; i < samples; i++)
        y[i] = step || i == 0 ? 1 : 0;
    cascadeRunBlock(&run, y.data(), y.data(), samples);
    printf("n,y\n");
    for (int i = 0; i < samples; i++)
        printf("%d,%.17g\n", i, y[i] + 0.0);
    return 0;
}

static int runTime(const Call &call, void (*response)(SectionCoefficients, int, float *))
{
    double samples = 1024;
    if (!optionNumber(call, OPT_SAMPLES, &samples))
        return 2;
    if (!(samples == floor(samples) && samples >= 1 && samples <= kMaxSamples))
        return misuse(call, "--samples: \"%s\" must be a whole number from 1 to %d",
                      shown(call.value[OPT_SAMPLES]).text, kMaxSamples);
    Cascade cascade;
    int status;
    if (!call.operandCount && stdinCascade(&cascade, &status))
        return status ? status : cascadeTime(cascade, (int)samples, response == sectionStepResponse);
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
