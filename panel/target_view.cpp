#include "target_view.h"

#include "analysis.h"
#include "constants.h"

#include <cmath>
#include <cstdio>

struct TargetChoice {
    const char *name;
    Arith arith;
    Rounding rounding;
};

static const TargetChoice kChoices[kTargetChoices] = {
    {"ideal", ARITH_F64, ROUND_FLOOR},       {"f32", ARITH_F32, ROUND_FLOOR},
    {"f32-df2t", ARITH_F32_DF2T, ROUND_FLOOR}, {"q31", ARITH_Q31, ROUND_FLOOR},
    {"q31 nearest", ARITH_Q31, ROUND_NEAREST}, {"q31x64", ARITH_Q31X64, ROUND_FLOOR},
    {"q31x64 nearest", ARITH_Q31X64, ROUND_NEAREST}, {"q15", ARITH_Q15, ROUND_FLOOR},
    {"q15 nearest", ARITH_Q15, ROUND_NEAREST},
};

const char *targetChoiceName(int choice)
{
    return choice <= 0 || choice >= kTargetChoices ? "ideal" : kChoices[choice].name;
}

int targetChoiceArith(int choice, Arith *a, Rounding *r)
{
    if (choice <= 0 || choice >= kTargetChoices)
        return 0;
    *a = kChoices[choice].arith;
    *r = kChoices[choice].rounding;
    return 1;
}

void targetFor(TargetShown *t, int choice, Section s, double gainDb)
{
    t->arith = ARITH_F64;
    t->rounding = ROUND_FLOOR;
    t->on = targetChoiceArith(choice, &t->arith, &t->rounding);
    if (!t->on)
        return;
    SectionCoefficients c = sectionCoefficients(s);
    double g = pow(10, gainDb / 20);
    t->gainDb = gainDb;
    t->ideal = {g, g * c.b1, g * c.b2, -(double)c.a1, -(double)c.a2};
    t->idealRoots = stageRoots(t->ideal, kSampleRate);
    // One section: a limit-cycle search 64 times a drag frame's, which the
    // frame's budget for sixteen sections, and then some, allows.
    analyzeTarget(&t->ideal, 1, t->arith, t->rounding, kSampleRate, nullptr, nullptr, 0, 64 * kFrameCycleSteps,
                  &t->a);
}

static void cycleText(const StageCycle &c, int fixedPoint, char *buf, size_t size)
{
    const char *unit = fixedPoint ? " LSB" : "";
    switch (c.verdict) {
    case CYCLE_DIES:
        snprintf(buf, size, "dies out");
        break;
    case CYCLE_STUCK:
        snprintf(buf, size, "stuck %.6g%s", c.value, unit);
        break;
    case CYCLE_OSCILLATES:
        snprintf(buf, size, "cycles %.6g%s, %ld samples", c.amplitude, unit, c.period);
        break;
    case CYCLE_UNDECIDED:
        snprintf(buf, size, "cycle undecided");
        break;
    case CYCLE_UNSTABLE:
        snprintf(buf, size, "unstable");
        break;
    }
}

void targetReadout(const TargetShown &t, char *buf, size_t size)
{
    if (!t.on) {
        snprintf(buf, size, "%s", "");
        return;
    }
    const ArithInfo &info = kAriths[t.arith];
    if (!t.a.ok) {
        snprintf(buf, size, "%s: %s", info.name, t.a.why);
        return;
    }
    if (t.a.roots[0].silent) {
        snprintf(buf, size, "%s: the numerator rounds to zero: the section is silent", info.name);
        return;
    }
    if (!t.a.stable) {
        snprintf(buf, size, "%s: the quantized poles are not inside the unit circle", info.name);
        return;
    }
    char shift[24] = "", cycle[64], noise[32] = "";
    if (info.fixedPoint)
        snprintf(shift, sizeof shift, " postShift %d", t.a.q.postShift);
    cycleText(t.a.cycles.stage[0], info.fixedPoint, cycle, sizeof cycle);
    if (info.fixedPoint)
        snprintf(noise, sizeof noise, " \xc2\xb7 %.1f dBFS", t.a.noiseDbfs);
    const StageHeadroom &h = t.a.headroom.stage[0];
    snprintf(buf, size, "%s%s \xc2\xb7 DF1 %+.1f, DF2 %+.1f dB \xc2\xb7 %s%s", info.name, shift,
             20 * log10(h.out.l1), 20 * log10(h.w.l1), cycle, noise);
}

void targetCopyText(const TargetShown &t, char *buf, size_t size)
{
    int n = 0;
    buf[0] = 0;
    if (!t.on)
        return;
    const ArithInfo &info = kAriths[t.arith];
    n += snprintf(buf + n, size - n, "target %s (%s)%s%s\n", info.name, info.cmsis, info.fixedPoint ? ", rounding " : "",
                  info.fixedPoint ? roundingName(t.rounding) : "");
    if (t.a.ok && info.fixedPoint && n < (int)size) {
        const int64_t *c = t.a.q.q[0];
        if (info.wordBits == 16)
            n += snprintf(buf + n, size - n, "pCoeffs {%lld, 0, %lld, %lld, %lld, %lld} postShift %d\n", (long long)c[0],
                          (long long)c[1], (long long)c[2], (long long)c[3], (long long)c[4], t.a.q.postShift);
        else
            n += snprintf(buf + n, size - n, "pCoeffs {%lld, %lld, %lld, %lld, %lld} postShift %d\n", (long long)c[0],
                          (long long)c[1], (long long)c[2], (long long)c[3], (long long)c[4], t.a.q.postShift);
    } else if (t.a.ok && n < (int)size) {
        const float *f = t.a.q.f[0];
        if (info.wordBits == 32)
            n += snprintf(buf + n, size - n, "pCoeffs {%.9g, %.9g, %.9g, %.9g, %.9g}\n", f[0] + 0.0, f[1] + 0.0,
                          f[2] + 0.0, f[3] + 0.0, f[4] + 0.0);
    }
    if (n < (int)size) {
        char line[256];
        targetReadout(t, line, sizeof line);
        snprintf(buf + n, size - n, "%s\n", line);
    }
}
