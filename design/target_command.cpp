// --arith and --rounding: what info, response and filter do in the
// target's arithmetic (target/), for the line as one stage of CMSIS-DSP's
// biquad cascade.
#include "command.h"

#include "analysis.h"
#include "cascade_response.h"
#include "constants.h"
#include "limit_cycle.h"
#include "quantized.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <err.h>

static const int kNoiseSamples = 1 << 17;

int readTargetChoice(const Call &call, TargetChoice *t)
{
    t->given = call.given[OPT_ARITH];
    t->arith = ARITH_F64;
    t->rounding = ROUND_FLOOR;
    if (!t->given) {
        if (call.given[OPT_ROUNDING]) {
            misuse(call, "--rounding goes with --arith");
            return 0;
        }
        return 1;
    }
    if (!arithFromName(call.value[OPT_ARITH], &t->arith)) {
        misuse(call, "--arith: \"%s\" is not an arithmetic; the arithmetics are %s", shown(call.value[OPT_ARITH]).text,
               arithNameList(", ", " or ").c_str());
        return 0;
    }
    if (call.given[OPT_ROUNDING]) {
        if (!roundingFromName(call.value[OPT_ROUNDING], &t->rounding)) {
            misuse(call, "--rounding: \"%s\" must be floor or nearest", shown(call.value[OPT_ROUNDING]).text);
            return 0;
        }
        if (!kAriths[t->arith].fixedPoint) {
            misuse(call, "--rounding: %s rounds every operation to nearest; --rounding is for q15, q31 and q31x64",
                   kAriths[t->arith].name);
            return 0;
        }
    }
    return 1;
}

Stage lineStage(Section s, double gain)
{
    SectionCoefficients c = sectionCoefficients(s);
    Stage st = {gain, gain * c.b1, gain * c.b2, -(double)c.a1, -(double)c.a2};
    return st;
}

static void dbText(double db, char *buf, size_t size)
{
    describeDb(db, buf, size);
}

static void rootLine(const char *what, const StageRoot &q, const StageRoot &ideal)
{
    printf("%-13s%.9g %+.9gj  radius %.9g  %.6g Hz  moved %+.6g Hz, radius %+.3g\n", what, q.re + 0.0, q.im + 0.0,
           q.radius, q.hz + 0.0, q.hz - ideal.hz + 0.0, q.radius - ideal.radius + 0.0);
}

static void gainLine(const char *what, const Stage *q, const Stage *ideal, int n, double hz, double fs)
{
    double t = cascadeMagnitudeDb(q, n, hz, fs), i = cascadeMagnitudeDb(ideal, n, hz, fs);
    char tb[32], ib[32];
    dbText(t, tb, sizeof tb);
    dbText(i, ib, sizeof ib);
    // A long label keeps a space before its figure.
    int width = strlen(what) < 13 ? 13 : (int)strlen(what) + 1;
    if (std::isfinite(t) && std::isfinite(i))
        printf("%-*s%s, %+.3g dB from the ideal %s\n", width, what, tb, t - i, ib);
    else
        printf("%-*s%s, the ideal %s\n", width, what, tb, ib);
}

static void nodeText(const char *name, NodeGain g, char *buf, size_t size, int *at)
{
    *at += snprintf(buf + *at, size - *at, "%s%s peak %+.1f dB, l1 %+.1f dB", *at ? "; " : "", name,
                    20 * log10(g.peak), 20 * log10(g.l1));
}

static void coefficientsLine(const Quantized &q, int k)
{
    const ArithInfo &info = kAriths[q.arith];
    if (info.fixedPoint) {
        const int64_t *c = q.q[k];
        if (info.wordBits == 16)
            printf("%-13s{%lld, 0, %lld, %lld, %lld, %lld}\n", "pCoeffs", (long long)c[0], (long long)c[1],
                   (long long)c[2], (long long)c[3], (long long)c[4]);
        else
            printf("%-13s{%lld, %lld, %lld, %lld, %lld}\n", "pCoeffs", (long long)c[0], (long long)c[1],
                   (long long)c[2], (long long)c[3], (long long)c[4]);
    } else if (info.wordBits == 32) {
        const float *f = q.f[k];
        printf("%-13s{%.9g, %.9g, %.9g, %.9g, %.9g}\n", "pCoeffs", f[0] + 0.0, f[1] + 0.0, f[2] + 0.0, f[3] + 0.0,
               f[4] + 0.0);
    }
}

static void cycleLine(const StageCycle &sc, int fixedPoint)
{
    const char *unit = fixedPoint ? " LSB" : "";
    switch (sc.verdict) {
    case CYCLE_DIES:
        printf("%-13snone: with no input it dies out from every start tried\n", "limit cycle");
        break;
    case CYCLE_STUCK:
        printf("%-13sstuck at %.9g%s with no input, from y1 %.9g, y2 %.9g\n", "limit cycle", sc.value, unit,
               sc.startY1, sc.startY2);
        break;
    case CYCLE_OSCILLATES:
        printf("%-13soscillates with no input: amplitude %.9g%s, period %ld samples, from y1 %.9g, y2 %.9g\n",
               "limit cycle", sc.amplitude, unit, sc.period, sc.startY1, sc.startY2);
        break;
    case CYCLE_UNDECIDED:
        printf("%-13sundecided: no repeat within %ld samples\n", "limit cycle", kCycleSteps);
        break;
    case CYCLE_UNSTABLE:
        printf("%-13snot looked for: the quantized poles are not inside the unit circle\n", "limit cycle");
        break;
    }
}

// The report of n stages in the target: for a line (one stage, with its
// pole frequency and its notch) or a cascade (a block a stage, then the
// whole). 0 when the coefficients cannot be held.
static int reportStages(const Stage *ideal, int n, double fs, const TargetChoice &t, const char *what, double f0,
                        double notchHz)
{
    const ArithInfo &info = kAriths[t.arith];
    static Quantized q;
    char why[256];
    if (!quantizeCascade(ideal, n, t.arith, &q, why, sizeof why)) {
        printf("%-13scannot hold the %s: %s\n", "target", what, why);
        return 0;
    }
    printf("%-13s%s: %s, %s", "target", info.name, info.cmsis, info.what);
    if (info.fixedPoint)
        printf(", rounding %s", roundingName(t.rounding));
    putchar('\n');
    if (info.fixedPoint)
        printf("%-13s%d, the smallest that holds every coefficient; each is an integer over 2^%d\n", "postShift",
               q.postShift, q.fracBits);
    static Headroom h;
    static CycleReport cycles;
    cascadeHeadroom(q.value, n, &h);
    findLimitCycles(&q, t.rounding, kCycleSteps, &cycles);
    int stable = 1, silent = 0;
    for (int k = 0; k < n; k++) {
        if (n > 1)
            printf("stage %d\n", k + 1);
        const Stage &v = q.value[k];
        coefficientsLine(q, k);
        StageRoots qr = stageRoots(v, fs), ir = stageRoots(ideal[k], fs);
        rootLine("pole", qr.poles[0], ir.poles[0]);
        rootLine("pole", qr.poles[1], ir.poles[1]);
        if (qr.silent) {
            printf("%-13sthe numerator rounds to zero: the section is silent\n", "zeros");
            silent = silent ? silent : k + 1;
        }
        for (int i = 0; i < qr.zeroCount && i < ir.zeroCount; i++)
            rootLine("zero", qr.zeros[i], ir.zeros[i]);
        int ok = stageStable(v);
        stable = stable && ok;
        printf("%-13s%s\n", "stability", ok ? "stable" : "not stable: the quantized poles are not inside the unit circle");
        if (!ok)
            continue;
        char nodes[256];
        int at = 0;
        nodeText("DF1 output", h.stage[k].out, nodes, sizeof nodes, &at);
        printf("%-13s%s\n", "headroom", nodes);
        at = 0;
        nodeText("DF2 state", h.stage[k].w, nodes, sizeof nodes, &at);
        printf("%-13s%s\n", "", nodes);
        at = 0;
        nodeText("DF2T d1", h.stage[k].d1, nodes, sizeof nodes, &at);
        nodeText("d2", h.stage[k].d2, nodes, sizeof nodes, &at);
        printf("%-13s%s\n", "", nodes);
        cycleLine(cycles.stage[k], info.fixedPoint);
    }
    if (n > 1)
        printf("the cascade\n");
    if (!stable) {
        printf("%-13snot stable: a quantized section's poles are not inside the unit circle\n", "stability");
        return 1;
    }
    gainLine("at 0 Hz", q.value, ideal, n, 0, fs);
    char label[32];
    if (f0 > 0 && f0 < fs / 2) {
        snprintf(label, sizeof label, "at %.6g Hz", f0);
        gainLine(label, q.value, ideal, n, f0, fs);
    }
    snprintf(label, sizeof label, "at %.9g Hz", fs / 2);
    gainLine(label, q.value, ideal, n, fs / 2, fs);
    if (notchHz > 0 && notchHz < fs / 2) {
        char db[32];
        dbText(cascadeMagnitudeDb(q.value, n, notchHz, fs), db, sizeof db);
        printf("%-13s%s at %.6g Hz, the ideal's zeros\n", "notch depth", db, notchHz);
    }
    if (silent) {
        printf("%-13snone: the output is silent, stage %d's numerator rounding to zero\n", "noise floor", silent);
        return 1;
    }
    double measured = measuredNoiseDbfs(&q, t.rounding, kNoiseSamples);
    if (info.fixedPoint)
        printf("%-13s%.1f dBFS from the noise gains, %.1f dBFS measured on %d samples of noise\n", "noise floor",
               noiseFloorDbfs(&q, t.rounding), measured, kNoiseSamples);
    else
        printf("%-13s%.1f dBFS from each rounding's relative error, %.1f dBFS measured, for %d samples of white "
               "noise peaking at %.1f dBFS\n",
               "noise floor", floatNoiseFloorDbfs(&q, noiseTestLevel(&q)), measured, kNoiseSamples,
               20 * log10(noiseTestLevel(&q)));
    return 1;
}

int reportTarget(Section s, const TargetChoice &t, double fs)
{
    Stage ideal = lineStage(s, 1);
    // A notch: zeros on the circle within the band; its depth where the
    // ideal zeros are.
    double notch = !sectionHasFixedZeros(s) && s.zeroRadius == 1 ? (double)s.zeroHz : 0;
    return reportStages(&ideal, 1, fs, t, "line", s.poleHz, notch);
}

// The gain shared out evenly, its sign in the first section: a tiny gain
// in one section alone is the first thing a fixed-point word loses.
int cascadeStages(const Cascade &c, Stage *out)
{
    double share = pow(fabs(c.gain), 1.0 / c.count);
    for (int k = 0; k < c.count; k++) {
        const CascadeSection &s = c.sections[k];
        double g = k == 0 && c.gain < 0 ? -share : share;
        out[k] = {g * s.b[0], g * s.b[1], g * s.b[2], s.a[1], s.a[2]};
    }
    return c.count;
}

int reportCascadeTarget(const Cascade &c, const TargetChoice &t)
{
    static Stage st[kMaxStages];
    int n = cascadeStages(c, st);
    // The gain at the peak, where it is not one of the ends.
    CascadePeak p = cascadePartPeak(c, 0, c.count, 1);
    double f0 = cascadeStable(c) && p.hz > c.fs * 1e-4 && p.hz < c.fs / 2 * (1 - 1e-4) ? p.hz : 0;
    return reportStages(st, n, c.fs, t, "cascade", f0, 0);
}
