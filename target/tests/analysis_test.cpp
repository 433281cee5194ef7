// What the quantized coefficients do, against direct evaluation in long
// double from the integers, impulse responses run here, and limit cycles
// found by hand.
#include "designs.h"
#include "emulate.h"
#include "limit_cycle.h"
#include "quantized.h"
#include "target_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;

Quantized quantized(std::vector<Stage> s, Arith a)
{
    Quantized q;
    char why[200];
    EXPECT_TRUE(quantizeCascade(s.data(), (int)s.size(), a, &q, why, sizeof why)) << why;
    return q;
}

// H(e^jw) from the integers, as written.
std::complex<LD> direct(const Quantized &q, LD hz)
{
    LD w = 2 * kPiL * hz / 44100;
    std::complex<LD> z1(cosl(w), -sinl(w));
    std::complex<LD> h = 1;
    for (int k = 0; k < q.stages; k++) {
        const int64_t *c = q.q[k];
        LD s = ldexpl(1, -q.fracBits);
        h *= ((LD)c[0] * s + (LD)c[1] * s * z1 + (LD)c[2] * s * z1 * z1) /
             ((LD)1 - (LD)c[3] * s * z1 - (LD)c[4] * s * z1 * z1);
    }
    return h;
}

TEST(QuantizedAnalysis, RootsAndResponseFromTheIntegers)
{
    Quantized q = quantized({cookbook(COOK_NOTCH, 60, 30), cookbook(COOK_LOWPASS, 400, 0.707)}, ARITH_Q15);
    // The notch's zeros: b0 z^2 + b1 z + b2 with b0 = b2, on the unit
    // circle at acos(-b1 / 2 b0).
    ASSERT_EQ(q.q[0][0], q.q[0][2]);
    LD angle = acosl(-(LD)q.q[0][1] / (2 * (LD)q.q[0][0]));
    StageRoots r = stageRoots(q.value[0], 44100);
    ASSERT_EQ(2, r.zeroCount);
    EXPECT_NEAR((double)(angle / (2 * kPiL) * 44100), r.zeros[0].hz, 1e-9);
    EXPECT_NEAR(1, r.zeros[0].radius, 1e-15);
    // Rounded to Q15, the 60 Hz notch is elsewhere.
    EXPECT_GT(fabs(r.zeros[0].hz - 60), 1);
    // Its poles' radius is sqrt(-a2).
    EXPECT_NEAR(sqrtl(-(LD)q.q[0][4] * ldexpl(1, -q.fracBits)), r.poles[0].radius, 1e-15);

    for (double hz : {0.0, 1.0, 20.0, 39.0, 50.0, 59.0, 500.0, 10000.0, 22049.0, 22050.0}) {
        CascadePoint p = cascadeResponse(q.value, q.stages, hz, 44100);
        EXPECT_EQ(p.db, cascadeMagnitudeDb(q.value, q.stages, hz, 44100));
        std::complex<LD> h = direct(q, hz);
        LD want = 20 * log10l(std::abs(h));
        if (std::isinf(want))
            EXPECT_EQ((double)want, p.db) << hz;
        else
            EXPECT_NEAR((double)want, p.db, 1e-6) << hz;
        if (hz > 0 && hz < 22050) {
            EXPECT_NEAR((double)(std::arg(h) * 180 / kPiL), p.phaseDeg, 1e-6) << hz;
        }
    }
}

TEST(QuantizedAnalysis, ANumeratorThatRoundsToZeroIsSilent)
{
    // A 5 Hz low-pass: b0 = b2 ~ 1.3e-7, below Q15's unit at postShift 1.
    Quantized q = quantized({cookbook(COOK_LOWPASS, 5, 0.707)}, ARITH_Q15);
    EXPECT_TRUE(stageRoots(q.value[0], 44100).silent);
    EXPECT_EQ(-INFINITY, cascadeResponse(q.value, 1, 0, 44100).db);
    Quantized q31 = quantized({cookbook(COOK_LOWPASS, 5, 0.707)}, ARITH_Q31);
    EXPECT_FALSE(stageRoots(q31.value[0], 44100).silent);
}

TEST(QuantizedAnalysis, HeadroomOfEachNodeAgainstImpulseResponsesRunHere)
{
    // A sharp low notch: the direct form II state needs far more headroom
    // than the direct form I output, which the notch keeps near 1.
    std::vector<Stage> s = {cookbook(COOK_NOTCH, 60, 30), cookbook(COOK_PEAK, 2000, 4, 12)};
    static Headroom h;
    cascadeHeadroom(s.data(), 2, &h);
    ASSERT_FALSE(h.estimated);
    // In long double: every node, the transposed form's states included.
    std::vector<LD> x(400000, 0);
    x[0] = 1;
    for (int k = 0; k < 2; k++) {
        const Stage &t = s[k];
        LD l1out = 0, l1w = 0, l1d1 = 0, l1d2 = 0, w1 = 0, w2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto &v : x) {
            LD w = v - t.a1 * w1 - t.a2 * w2;
            LD y = t.b0 * v + t.b1 * x1 + t.b2 * x2 - t.a1 * y1 - t.a2 * y2;
            // d2[n+1] = b2 x[n] - a2 y[n]; d1[n+1] = b1 x[n] - a1 y[n] + d2[n]
            LD d2 = t.b2 * v - t.a2 * y;
            LD d1 = t.b1 * v - t.a1 * y + (t.b2 * x1 - t.a2 * y1);
            l1out += fabsl(y), l1w += fabsl(w), l1d1 += fabsl(d1), l1d2 += fabsl(d2);
            w2 = w1, w1 = w, x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
        EXPECT_NEAR(1, h.stage[k].out.l1 / (double)l1out, 1e-6) << k;
        EXPECT_NEAR(1, h.stage[k].w.l1 / (double)l1w, 1e-6) << k;
        EXPECT_NEAR(1, h.stage[k].d1.l1 / (double)l1d1, 1e-6) << k;
        EXPECT_NEAR(1, h.stage[k].d2.l1 / (double)l1d2, 1e-6) << k;
    }
    EXPECT_GT(h.stage[0].w.l1, 100 * h.stage[0].out.l1);
    EXPECT_GT(h.stage[0].w.peak, 100 * h.stage[0].out.peak);
    // Peaks against a fine scan of the direct formula: the notch's own at
    // 1 (its passband), the DF2 state's near the pole.
    LD bestW = 0, bestOut = 0;
    for (LD hz = 0; hz <= 22050; hz += (hz < 200 ? 0.001L : 1)) {
        LD w = 2 * kPiL * hz / 44100;
        std::complex<LD> z1(cosl(w), -sinl(w));
        std::complex<LD> a = (LD)1 + (LD)s[0].a1 * z1 + (LD)s[0].a2 * z1 * z1;
        std::complex<LD> b = (LD)s[0].b0 + (LD)s[0].b1 * z1 + (LD)s[0].b2 * z1 * z1;
        bestW = std::max(bestW, 1 / std::abs(a));
        bestOut = std::max(bestOut, std::abs(b / a));
    }
    EXPECT_NEAR(1, h.stage[0].w.peak / (double)bestW, 1e-6);
    EXPECT_NEAR(1, h.stage[0].out.peak / (double)bestOut, 1e-6);
}

TEST(QuantizedAnalysis, NoiseFloorFromTheNoiseGainsAgreesWithARender)
{
    struct Row {
        const char *name;
        std::vector<Stage> stages;
    } rows[] = {
        {"peak", {cookbook(COOK_PEAK, 1000, 2, 6)}},
        {"lowpass", {cookbook(COOK_LOWPASS, 300, 0.707)}},
        {"notch", {cookbook(COOK_NOTCH, 60, 5)}},
        {"three", {cookbook(COOK_HIGHPASS, 100, 0.7), cookbook(COOK_PEAK, 3000, 3, -9), cookbook(COOK_LOWPASS, 9000, 0.9)}},
    };
    for (const Row &row : rows)
        for (Arith a : {ARITH_Q15, ARITH_Q31, ARITH_Q31X64})
            for (int r = 0; r < ROUNDING_COUNT; r++) {
                Quantized q = quantized(row.stages, a);
                double model = noiseFloorDbfs(&q, (Rounding)r);
                double measured = measuredNoiseDbfs(&q, (Rounding)r, 1 << 17);
                EXPECT_NEAR(model, measured, 1.0)
                    << row.name << " " << kAriths[a].name << " " << roundingName((Rounding)r);
            }
    Quantized f = quantized({cookbook(COOK_PEAK, 1000, 2, 6)}, ARITH_F32);
    EXPECT_TRUE(std::isnan(noiseFloorDbfs(&f, ROUND_FLOOR)));
}

// Floating point's noise, which follows the signal: the model at the
// measurement's level against the render, in each structure. The cookbook
// numerators' b1 = -2 b0 = -2 b2, whose products err alike (the high-pass's
// errors go through its zeros before its poles, 2 dB below what
// independent errors would give); sums that cancel, which are exact; an
// unscaled resonant pair; a gain of a power of two, whose products are
// exact. Measured on 24 s of noise: the Q 30 notch's noise lies within
// 2 Hz of 60 Hz, whose power 3 s measure to 2 dB only.
TEST(QuantizedAnalysis, FloatNoiseFloorFromEachRoundingAgreesWithARender)
{
    struct Row {
        const char *name;
        std::vector<Stage> stages;
    } rows[] = {
        {"peak", {cookbook(COOK_PEAK, 1000, 2, 6)}},
        {"lowpass", {cookbook(COOK_LOWPASS, 300, 0.707)}},
        {"highpass", {cookbook(COOK_HIGHPASS, 100, 0.7)}},
        {"notch", {cookbook(COOK_NOTCH, 60, 30)}},
        {"three", {cookbook(COOK_HIGHPASS, 100, 0.7), cookbook(COOK_PEAK, 3000, 3, -9), cookbook(COOK_LOWPASS, 9000, 0.9)}},
        {"resonant", {cookbook(COOK_LOWPASS, 2000, 8), cookbook(COOK_LOWPASS, 2100, 12)}},
        {"halves", {{0.5, 0, 0, 0, 0}, {0.3, 0, 0, -0.5, 0}}},
    };
    for (const Row &row : rows)
        for (Arith a : {ARITH_F32, ARITH_F32_DF2T, ARITH_F64}) {
            Quantized q = quantized(row.stages, a);
            double model = floatNoiseFloorDbfs(&q, noiseTestLevel(&q));
            double measured = measuredNoiseDbfs(&q, ROUND_FLOOR, 1 << 20);
            EXPECT_NEAR(model, measured, 1.0) << row.name << " " << kAriths[a].name;
        }
    // Twice the level, twice the noise: 6 dB.
    Quantized q = quantized({cookbook(COOK_PEAK, 1000, 2, 6)}, ARITH_F32);
    double l = noiseTestLevel(&q);
    EXPECT_NEAR(6.02, floatNoiseFloorDbfs(&q, 2 * l) - floatNoiseFloorDbfs(&q, l), 0.5);
    Quantized fixed = quantized({cookbook(COOK_PEAK, 1000, 2, 6)}, ARITH_Q15);
    EXPECT_TRUE(std::isnan(floatNoiseFloorDbfs(&fixed, 0.1)));
}

// y = Q(0.9 y1) in Q15: floor holds every y from -1 down to -9 (floor(0.9 y)
// = y exactly when -10 < y < 0), nearest holds 1 .. 4 and -1 .. -4 here,
// worked out below by trying every y.
TEST(LimitCycles, AFirstOrderSectionStuckInItsDeadband)
{
    Quantized q = quantized({{0.5, 0, 0, -0.9, 0}}, ARITH_Q15);
    ASSERT_EQ(0, q.postShift);
    int64_t a1 = q.q[0][3];
    for (int r = 0; r < ROUNDING_COUNT; r++) {
        long most = 0;
        for (long y = -100; y <= 100; y++) {
            long v = a1 * y + (r == ROUND_NEAREST ? 1 << 14 : 0);
            long next = v >= 0 ? v >> 15 : -((-v + 32767) >> 15);
            if (next == y && labs(y) > most)
                most = labs(y);
        }
        CycleReport c;
        findLimitCycles(&q, (Rounding)r, kCycleSteps, &c);
        EXPECT_EQ(CYCLE_STUCK, c.stage[0].verdict) << r;
        EXPECT_EQ(most, c.stage[0].amplitude) << r;
        EXPECT_EQ(1, c.stage[0].period);
        EXPECT_EQ(0, c.worst);
    }
    CycleReport c;
    findLimitCycles(&q, ROUND_FLOOR, kCycleSteps, &c);
    EXPECT_EQ(9, c.stage[0].amplitude);
}

// A resonance near the circle oscillates; from the start the search names,
// the section run here in its documented arithmetic repeats with the
// period and amplitude said, and not sooner.
TEST(LimitCycles, AnOscillationReplayedFromItsStart)
{
    std::vector<Stage> s = {{1, 0, 0, -2 * 0.995 * cos(2 * M_PI * 3000 / 44100), 0.995 * 0.995}};
    for (int r = 0; r < ROUNDING_COUNT; r++) {
        Quantized q = quantized(s, ARITH_Q15);
        CycleReport c;
        findLimitCycles(&q, (Rounding)r, kCycleSteps, &c);
        const StageCycle &sc = c.stage[0];
        ASSERT_EQ(CYCLE_OSCILLATES, sc.verdict) << r;
        int64_t a1 = q.q[0][3], a2 = q.q[0][4];
        int shift = 15 - q.postShift;
        auto next = [&](int64_t y1, int64_t y2) {
            __int128 acc = (__int128)a1 * y1 + (__int128)a2 * y2 + (r ? (1 << (shift - 1)) : 0);
            __int128 d = (__int128)1 << shift, v = acc / d;
            if (acc % d != 0 && acc < 0)
                v -= 1;
            return (int64_t)std::min<__int128>(32767, std::max<__int128>(-32768, v));
        };
        int64_t y1 = (int64_t)sc.startY1, y2 = (int64_t)sc.startY2;
        for (long i = 0; i < sc.steps; i++) {   // well into the cycle
            int64_t y = next(y1, y2);
            y2 = y1, y1 = y;
        }
        int64_t s1 = y1, s2 = y2, most = 0;
        long period = 0;
        do {
            int64_t y = next(y1, y2);
            y2 = y1, y1 = y;
            most = std::max<int64_t>(most, llabs(y));
            period++;
        } while (!(y1 == s1 && y2 == s2) && period <= sc.period);
        EXPECT_EQ(sc.period, period) << r;
        EXPECT_EQ(sc.amplitude, (double)most) << r;
    }
}

TEST(LimitCycles, AStageTheQuantizationMadeUnstableIsNotRun)
{
    Quantized q = quantized({{1, 0, 0, -1.9999, 0.99999999}}, ARITH_Q15);   // a2 rounds to 1
    CycleReport c;
    findLimitCycles(&q, ROUND_FLOOR, kCycleSteps, &c);
    EXPECT_EQ(CYCLE_UNSTABLE, c.stage[0].verdict);
    EXPECT_FALSE(stageStable(q.value[0]));
    EXPECT_TRUE(stageStable(quantized({{1, 0, 0, -1.9999, 0.99999999}}, ARITH_F64).value[0]));
}

}  // namespace

namespace {

// What a drag frame affords: impulse responses cut at kFrameImpulse samples, their
// tails extrapolated, against the whole responses.
TEST(QuantizedAnalysis, AFrameBoundedAnalysisStaysCloseToTheWholeOne)
{
    std::vector<Stage> s = {cookbook(COOK_NOTCH, 60, 30), cookbook(COOK_PEAK, 100, 8, 9),
                            cookbook(COOK_LOWPASS, 3000, 0.7)};
    static Headroom whole, frame;
    cascadeHeadroom(s.data(), 3, &whole);
    cascadeHeadroom(s.data(), 3, &frame, kFrameImpulse);
    ASSERT_FALSE(whole.estimated);
    ASSERT_TRUE(frame.estimated);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(1, frame.stage[k].w.l1 / whole.stage[k].w.l1, 0.1) << k;
        EXPECT_NEAR(1, frame.stage[k].out.l1 / whole.stage[k].out.l1, 0.1) << k;
        EXPECT_NEAR(1, frame.stage[k].d1.l1 / whole.stage[k].d1.l1, 0.1) << k;
    }
    Quantized q = quantized(s, ARITH_Q31);
    EXPECT_NEAR(noiseFloorDbfs(&q, ROUND_FLOOR), noiseFloorDbfs(&q, ROUND_FLOOR, kFrameImpulse), 0.5);

    std::vector<double> hz = {10, 60, 1000}, db(3);
    static TargetAnalysis a;
    analyzeTarget(s.data(), 3, ARITH_Q15, ROUND_FLOOR, 44100, hz.data(), db.data(), 3, kFrameCycleSteps, &a);
    ASSERT_TRUE(a.ok) << a.why;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(cascadeMagnitudeDb(a.q.value, 3, hz[i], 44100), db[i]);
    // An unstable section has no noise floor and an infinite l1.
    analyzeTarget(std::vector<Stage>{{1, 0, 0, -1.9999, 0.99999999}}.data(), 1, ARITH_Q15, ROUND_FLOOR, 44100,
                  hz.data(), db.data(), 3, kFrameCycleSteps, &a);
    ASSERT_TRUE(a.ok);
    EXPECT_FALSE(a.stable);
    EXPECT_TRUE(std::isnan(a.noiseDbfs));
}

}  // namespace
