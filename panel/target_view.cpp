#include "target_view.h"

#include "analysis.h"
#include "constants.h"

#include <algorithm>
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
    SectionCoefficients c = sectionCoefficients(s);
    double g = pow(10, gainDb / 20);
    Stage st = {g, g * c.b1, g * c.b2, -(double)c.a1, -(double)c.a2};
    targetForCascade(t, choice, &st, 1, 1, 0, s, gainDb);
}

void targetForCascade(TargetShown *t, int choice, const Stage *stages, int n, double gain, int selected, Section s,
                      double gainDb)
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
    n = n < 1 ? 1 : n > kMaxStages ? kMaxStages : n;
    t->stages = n;
    t->selectedStage = selected >= 0 && selected < n ? selected : -1;
    // Each section's b0 taken out where it has one, then everything shared
    // out, as Listen's target plays it.
    double whole = gain;
    for (int k = 0; k < n; k++) {
        Stage st = stages[k];
        if (st.b0 != 0) {
            whole *= st.b0;
            st = {1, st.b1 / st.b0, st.b2 / st.b0, st.a1, st.a2};
        }
        t->idealStages[k] = st;
    }
    double share = pow(fabs(whole), 1.0 / n);
    for (int k = 0; k < n; k++) {
        Stage &st = t->idealStages[k];
        double f = k == 0 && whole < 0 ? -share : share;
        st = {f * st.b0, f * st.b1, f * st.b2, st.a1, st.a2};
        t->idealStageRoots[k] = stageRoots(st, kSampleRate);
    }
    // One section: a limit-cycle search 64 times a drag frame's, which the
    // frame's budget for sixteen sections, and then some, allows; more
    // share that budget, down to the frame's own at sixteen and beyond.
    long steps = n == 1 ? 64 * kFrameCycleSteps : n < 16 ? 16 / n * kFrameCycleSteps : kFrameCycleSteps;
    analyzeTarget(t->idealStages, n, t->arith, t->rounding, kSampleRate, nullptr, nullptr, 0, steps, &t->a);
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

// The first stage whose quantized numerator is silent, or
// whose poles are not inside the circle; -1 when none.
static int silentStage(const TargetShown &t)
{
    for (int k = 0; k < t.stages; k++)
        if (t.a.roots[k].silent)
            return k;
    return -1;
}

static int unstableStage(const TargetShown &t)
{
    for (int k = 0; k < t.stages; k++)
        if (!stageStable(t.a.q.value[k]))
            return k;
    return -1;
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
    int one = t.stages == 1;
    int silent = silentStage(t), unstable = unstableStage(t);
    if (silent >= 0) {
        if (one)
            snprintf(buf, size, "%s: the numerator rounds to zero: the section is silent", info.name);
        else
            snprintf(buf, size, "%s: section %d's numerator rounds to zero: the cascade is silent", info.name,
                     silent + 1);
        return;
    }
    if (unstable >= 0) {
        if (one)
            snprintf(buf, size, "%s: the quantized poles are not inside the unit circle", info.name);
        else
            snprintf(buf, size, "%s: section %d's quantized poles are not inside the unit circle", info.name,
                     unstable + 1);
        return;
    }
    char shift[24] = "", noise[32] = "";
    if (info.fixedPoint)
        snprintf(shift, sizeof shift, " postShift %d", t.a.q.postShift);
    if (info.fixedPoint)
        snprintf(noise, sizeof noise, "%s%.1f dBFS", one ? " \xc2\xb7 " : ", ", t.a.noiseDbfs);
    if (one) {
        char cycle[64];
        cycleText(t.a.cycles.stage[0], info.fixedPoint, cycle, sizeof cycle);
        const StageHeadroom &h = t.a.headroom.stage[0];
        snprintf(buf, size, "%s%s \xc2\xb7 DF1 %+.1f, DF2 %+.1f dB \xc2\xb7 %s%s", info.name, shift,
                 20 * log10(h.out.l1), 20 * log10(h.w.l1), cycle, noise);
        return;
    }
    // The selected section's headroom and cycle, then the whole's noise
    // floor and its largest cycle, short enough for the readout's row.
    char mine[128];
    int k = t.selectedStage;
    if (k >= 0) {
        char cycle[64];
        if (t.a.cycles.stage[k].verdict == CYCLE_UNDECIDED)
            snprintf(cycle, sizeof cycle, "undecided");
        else
            cycleText(t.a.cycles.stage[k], info.fixedPoint, cycle, sizeof cycle);
        const StageHeadroom &h = t.a.headroom.stage[k];
        snprintf(mine, sizeof mine, "\xc2\xa7%d: DF1 %+.0f, DF2 %+.0f dB, %s", k + 1, 20 * log10(h.out.l1),
                 20 * log10(h.w.l1), cycle);
    } else {
        snprintf(mine, sizeof mine, "the selected section bypassed");
    }
    char cycles[64];
    int w = t.a.cycles.worst;
    if (w >= 0)
        snprintf(cycles, sizeof cycles, "\xc2\xa7%d %s", w + 1,
                 t.a.cycles.stage[w].verdict == CYCLE_STUCK ? "stuck" : "cycles");
    else {
        int undecided = 0;
        for (int j = 0; j < t.stages; j++)
            undecided = undecided || t.a.cycles.stage[j].verdict == CYCLE_UNDECIDED;
        snprintf(cycles, sizeof cycles, "%s", undecided ? "undecided" : "all die out");
    }
    snprintf(buf, size, "%s%s \xc2\xb7 %s \xc2\xb7 all %d: %s%s", info.name, shift, mine, t.stages, cycles, noise);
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
    // A stage a line, in CMSIS's order.
    for (int k = 0; t.a.ok && k < t.stages && n < (int)size; k++) {
        if (info.fixedPoint) {
            const int64_t *c = t.a.q.q[k];
            if (info.wordBits == 16)
                n += snprintf(buf + n, size - n, "pCoeffs {%lld, 0, %lld, %lld, %lld, %lld} postShift %d\n",
                              (long long)c[0], (long long)c[1], (long long)c[2], (long long)c[3], (long long)c[4],
                              t.a.q.postShift);
            else
                n += snprintf(buf + n, size - n, "pCoeffs {%lld, %lld, %lld, %lld, %lld} postShift %d\n",
                              (long long)c[0], (long long)c[1], (long long)c[2], (long long)c[3], (long long)c[4],
                              t.a.q.postShift);
        } else if (info.wordBits == 32) {
            const float *f = t.a.q.f[k];
            n += snprintf(buf + n, size - n, "pCoeffs {%.9g, %.9g, %.9g, %.9g, %.9g}\n", f[0] + 0.0, f[1] + 0.0,
                          f[2] + 0.0, f[3] + 0.0, f[4] + 0.0);
        }
    }
    if (n < (int)size) {
        char line[256];
        targetReadout(t, line, sizeof line);
        snprintf(buf + n, size - n, "%s\n", line);
    }
}
