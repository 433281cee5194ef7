// --arith and --rounding: what info, response and filter do in the
// target's arithmetic (target/), for the line as one stage of CMSIS-DSP's
// biquad cascade.
#include "command.h"

#include "analysis.h"
#include "constants.h"
#include "limit_cycle.h"
#include "quantized.h"

#include <cmath>
#include <cstdio>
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

static void gainLine(const char *what, const Stage &q, const Stage &ideal, double hz)
{
    double t = cascadeResponse(&q, 1, hz, kSampleRate).db, i = cascadeResponse(&ideal, 1, hz, kSampleRate).db;
    char tb[32], ib[32];
    dbText(t, tb, sizeof tb);
    dbText(i, ib, sizeof ib);
    if (std::isfinite(t) && std::isfinite(i))
        printf("%-13s%s, %+.3g dB from the ideal %s\n", what, tb, t - i, ib);
    else
        printf("%-13s%s, the ideal %s\n", what, tb, ib);
}

static void nodeText(const char *name, NodeGain g, char *buf, size_t size, int *at)
{
    *at += snprintf(buf + *at, size - *at, "%s%s peak %+.1f dB, l1 %+.1f dB", *at ? "; " : "", name,
                    20 * log10(g.peak), 20 * log10(g.l1));
}

int reportTarget(Section s, const TargetChoice &t)
{
    const ArithInfo &info = kAriths[t.arith];
    Stage ideal = lineStage(s, 1);
    static Quantized q;
    char why[256];
    if (!quantizeCascade(&ideal, 1, t.arith, &q, why, sizeof why)) {
        printf("%-13scannot hold the line: %s\n", "target", why);
        return 0;
    }
    const Stage &v = q.value[0];
    printf("%-13s%s: %s, %s", "target", info.name, info.cmsis, info.what);
    if (info.fixedPoint)
        printf(", rounding %s", roundingName(t.rounding));
    putchar('\n');
    if (info.fixedPoint) {
        printf("%-13s%d, the smallest that holds every coefficient; each is an integer over 2^%d\n", "postShift",
               q.postShift, q.fracBits);
        const int64_t *c = q.q[0];
        if (info.wordBits == 16)
            printf("%-13s{%lld, 0, %lld, %lld, %lld, %lld}\n", "pCoeffs", (long long)c[0], (long long)c[1],
                   (long long)c[2], (long long)c[3], (long long)c[4]);
        else
            printf("%-13s{%lld, %lld, %lld, %lld, %lld}\n", "pCoeffs", (long long)c[0], (long long)c[1],
                   (long long)c[2], (long long)c[3], (long long)c[4]);
    } else if (info.wordBits == 32) {
        const float *f = q.f[0];
        printf("%-13s{%.9g, %.9g, %.9g, %.9g, %.9g}\n", "pCoeffs", f[0], f[1] + 0.0, f[2] + 0.0, f[3] + 0.0,
               f[4] + 0.0);
    }
    StageRoots qr = stageRoots(v, kSampleRate), ir = stageRoots(ideal, kSampleRate);
    rootLine("pole", qr.poles[0], ir.poles[0]);
    rootLine("pole", qr.poles[1], ir.poles[1]);
    if (qr.silent)
        printf("%-13sthe numerator rounds to zero: the section is silent\n", "zeros");
    for (int i = 0; i < qr.zeroCount; i++)
        rootLine("zero", qr.zeros[i], ir.zeros[i]);
    int stable = stageStable(v);
    printf("%-13s%s\n", "stability",
           stable ? "stable" : "not stable: the quantized poles are not inside the unit circle");
    if (!stable)
        return 1;
    gainLine("at 0 Hz", v, ideal, 0);
    char what[32];
    snprintf(what, sizeof what, "at %.6g Hz", (double)s.poleHz);
    if (s.poleHz > 0 && s.poleHz < kNyquistHz)
        gainLine(what, v, ideal, s.poleHz);
    snprintf(what, sizeof what, "at %g Hz", kNyquistHz);
    gainLine(what, v, ideal, kNyquistHz);
    // A notch: zeros on the circle within the band; its depth where the
    // ideal zeros are.
    if (!sectionHasFixedZeros(s) && s.zeroRadius == 1 && s.zeroHz > 0 && s.zeroHz < kNyquistHz && !qr.silent) {
        double depth = cascadeResponse(&v, 1, s.zeroHz, kSampleRate).db;
        char db[32];
        dbText(depth, db, sizeof db);
        printf("%-13s%s at %.6g Hz, the ideal's zeros\n", "notch depth", db, (double)s.zeroHz);
    }
    static Headroom h;
    cascadeHeadroom(q.value, 1, &h);
    char nodes[256];
    int at = 0;
    nodeText("DF1 output", h.stage[0].out, nodes, sizeof nodes, &at);
    printf("%-13s%s\n", "headroom", nodes);
    at = 0;
    nodeText("DF2 state", h.stage[0].w, nodes, sizeof nodes, &at);
    printf("%-13s%s\n", "", nodes);
    at = 0;
    nodeText("DF2T d1", h.stage[0].d1, nodes, sizeof nodes, &at);
    nodeText("d2", h.stage[0].d2, nodes, sizeof nodes, &at);
    printf("%-13s%s\n", "", nodes);

    static CycleReport cycles;
    findLimitCycles(&q, t.rounding, kCycleSteps, &cycles);
    const StageCycle &sc = cycles.stage[0];
    const char *unit = info.fixedPoint ? " LSB" : "";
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
    default:
        printf("%-13sundecided: no repeat within %ld samples\n", "limit cycle", kCycleSteps);
        break;
    }
    double measured = measuredNoiseDbfs(&q, t.rounding, kNoiseSamples);
    if (info.fixedPoint)
        printf("%-13s%.1f dBFS from the noise gains, %.1f dBFS measured on %d samples of noise\n", "noise floor",
               noiseFloorDbfs(&q, t.rounding), measured, kNoiseSamples);
    else
        printf("%-13s%.1f dBFS measured on %d samples of noise\n", "noise floor", measured, kNoiseSamples);
    return 1;
}
