// The numbers the response plot draws, against |H| worked out here from the
// poles and zeros themselves.
#include "cascade_curve.h"
#include "response_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

namespace {

// |H(e^jw)| in dB from the roots: the product of distances to the zeros over
// that to the poles.
double independentDb(Section s, double hz)
{
    std::complex<double> z = std::polar(1.0, 2 * M_PI * hz / 44100);
    auto pair = [&](double f, double r) {
        std::complex<double> root = std::polar(r, 2 * M_PI * f / 44100);
        return std::abs(z - root) * std::abs(z - std::conj(root));
    };
    return 20 * log10(pair(s.zeroHz, s.zeroRadius) / pair(s.poleHz, s.poleRadius));
}

std::string show(Section s)
{
    char text[96];
    snprintf(text, sizeof text, "%g %g %g %g", s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius);
    return text;
}

TEST(MagnitudeCurve, FollowsTheResponse)
{
    const Section s = {1000, 0.98f, 6000, 0.9f};
    SectionCoefficients c = sectionCoefficients(s);
    FreqAxis axis = freqAxis(AXIS_LOG);
    DbAxis db = dbAxis(sectionPeak(c).db);
    static CurvePoint p[kMaxCurvePoints];
    int n = magnitudeCurve(c, sectionPeak(c), axis, db, 640, p);
    ASSERT_GE(n, 640);
    EXPECT_DOUBLE_EQ(0, p[0].x);
    EXPECT_DOUBLE_EQ(1, p[n - 1].x);
    for (int i = 1; i < n; i++)
        ASSERT_GE(p[i].x, p[i - 1].x);
    for (int i = 0; i < n; i += 37) {
        double want = dbFraction(db, independentDb(s, freqAtFraction(axis, p[i].x)));
        EXPECT_NEAR(want, p[i].y, 2e-4) << "at " << freqAtFraction(axis, p[i].x) << " Hz";
    }
    // The peak is in the curve, at the top of its own axis but below the frame.
    double top = 0;
    for (int i = 0; i < n; i++)
        top = std::max(top, p[i].y);
    EXPECT_NEAR(dbFraction(db, sectionPeak(c).db), top, 1e-12);
    EXPECT_LT(top, 1);
}

TEST(MagnitudeCurve, AZeroOnTheCircleGoesToTheFloor)
{
    for (FreqAxisKind kind : {AXIS_LOG, AXIS_LINEAR}) {
        SectionCoefficients c = sectionCoefficients({1000, 0.98f, 6000, 1});
        FreqAxis axis = freqAxis(kind);
        static CurvePoint p[kMaxCurvePoints];
        int n = magnitudeCurve(c, sectionPeak(c), axis, dbAxis(sectionPeak(c).db), 640, p);
        bool floor = false;
        for (int i = 0; i < n; i++)
            floor |= fabs(p[i].x - freqFraction(axis, 6000)) < 1e-4 && p[i].y == 0;
        EXPECT_TRUE(floor) << kind;
    }
}

TEST(MagnitudeCurve, FixedZerosFloorBothEndsOfTheLinearAxis)
{
    SectionCoefficients c = sectionCoefficients({5000, 0.9f, -1, -1});
    static CurvePoint p[kMaxCurvePoints];
    int n = magnitudeCurve(c, sectionPeak(c), freqAxis(AXIS_LINEAR), dbAxis(sectionPeak(c).db), 500, p);
    EXPECT_EQ(0, p[0].y);
    EXPECT_EQ(0, p[n - 1].y);
    EXPECT_EQ(0, p[0].x);
    EXPECT_EQ(1, p[n - 1].x);
}

// The curve in dB decides the automatic range: for a deep notch, a high
// resonance and a gentle peak the whole curve, worked out here from the
// roots, lies inside the range with room to spare.
TEST(MagnitudeDb, TheAutomaticRangeHoldsTheWholeCurve)
{
    const struct {
        Section s;
        double gainDb;
    } cases[] = {{{1000, 0.5f, 3000, 0.99999f}, 0}, {{1000, 0.99999f, 0, 0}, 0}, {{1000, 0.3f, 1000, 0.33f}, 0},
                 {{1000, 0.9f, 0, 0}, -40}};
    for (const auto &c : cases) {
        SectionCoefficients k = sectionCoefficients(c.s);
        FreqAxis axis = freqAxis(AXIS_LOG);
        static CurvePoint p[kMaxCurvePoints];
        int n = magnitudeDb(k, sectionPeak(k), c.gainDb, axis, 640, p);
        CurveExtent e = curveExtent(p, n);
        EXPECT_FALSE(e.reachesMinusInf);
        DbAxis a = autoDbAxis(e.lowest, e.highest, e.reachesMinusInf);
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int i = 0; i < n; i++) {
            double want = independentDb(c.s, freqAtFraction(axis, p[i].x)) + c.gainDb;
            ASSERT_NEAR(want, p[i].y, 1e-3 + 1e-4 * fabs(want)) << p[i].x;
            lo = std::min(lo, want);
            hi = std::max(hi, want);
        }
        EXPECT_GT(a.top, hi) << show(c.s);
        EXPECT_LT(a.bottom, lo) << show(c.s);
        // Not squeezed into a corner either: the curve spans most of the range.
        EXPECT_GT((hi - lo) / (a.top - a.bottom), 0.6) << show(c.s);
        OffAxisRun runs[kMaxOffAxisRuns];
        EXPECT_EQ(0, offAxisRuns(p, n, a, runs));
    }
}

// The dip to -inf of a zero on the circle goes below the floor: a stretch
// below, marked at the bottom edge as one above is at the top.
TEST(MagnitudeDb, AZeroOnTheCircleDipsBelowTheFloor)
{
    SectionCoefficients k = sectionCoefficients({1000, 0.98f, 6000, 1});
    static CurvePoint p[kMaxCurvePoints];
    int n = magnitudeDb(k, sectionPeak(k), 0, freqAxis(AXIS_LOG), 640, p);
    CurveExtent e = curveExtent(p, n);
    EXPECT_TRUE(e.reachesMinusInf);
    DbAxis a = autoDbAxis(e.lowest, e.highest, e.reachesMinusInf);
    OffAxisRun runs[kMaxOffAxisRuns];
    FreqAxis axis = freqAxis(AXIS_LOG);
    ASSERT_EQ(1, offAxisRuns(p, n, a, runs));
    EXPECT_FALSE(runs[0].above);
    EXPECT_LE(freqAtFraction(axis, runs[0].x0), 6000);
    EXPECT_GE(freqAtFraction(axis, runs[0].x1), 6000);
    // A range set by hand below the peak and above the dip: one stretch
    // above around 1 kHz, one below around 6 kHz, reaching -inf or not.
    DbAxis low = {20, -10};
    ASSERT_EQ(2, offAxisRuns(p, n, low, runs));
    EXPECT_TRUE(runs[0].above);
    EXPECT_LT(freqAtFraction(axis, runs[0].x0), 1000);
    EXPECT_GT(freqAtFraction(axis, runs[0].x1), 1000);
    EXPECT_FALSE(runs[1].above);
    EXPECT_LT(freqAtFraction(axis, runs[1].x0), 6000);
    EXPECT_GT(freqAtFraction(axis, runs[1].x1), 6000);
}

TEST(OffAxisRuns, Table)
{
    const DbAxis a = {10, -10};
    CurvePoint p[] = {{0, 0, 0}, {0.1, 20, 0}, {0.2, 30, 0}, {0.3, 0, 0}, {0.4, -20, 0}, {0.5, -HUGE_VAL, 0},
                      {0.6, -20, 0}, {0.7, 0, 0}, {0.8, -20, 0}, {0.9, -30, 0}, {1, 15, 0}};
    OffAxisRun runs[kMaxOffAxisRuns];
    int n = offAxisRuns(p, 11, a, runs);
    ASSERT_EQ(4, n);
    EXPECT_EQ(0.1, runs[0].x0);
    EXPECT_EQ(0.2, runs[0].x1);
    EXPECT_TRUE(runs[0].above);
    // 0.4 .. 0.6 reaches -inf: below all the same.
    EXPECT_EQ(0.4, runs[1].x0);
    EXPECT_EQ(0.6, runs[1].x1);
    EXPECT_FALSE(runs[1].above);
    EXPECT_EQ(0.8, runs[2].x0);
    EXPECT_EQ(0.9, runs[2].x1);
    EXPECT_FALSE(runs[2].above);
    EXPECT_EQ(1, runs[3].x0);
    EXPECT_TRUE(runs[3].above);
}

// A pole and a zero a letter apart: the second letter goes to the other
// side of its line, or to the other edge, never over the first.
TEST(PlaceLetters, NeverOverAnother)
{
    const double w = 0.03, h = 0.06;
    LetterBox places[3][4] = {
        {{0.50, 0.9, w, h}, {0.46, 0.9, w, h}, {0.50, 0, w, h}, {0.46, 0, w, h}},
        {{0.51, 0.9, w, h}, {0.55, 0.9, w, h}, {0.51, 0, w, h}, {0.55, 0, w, h}},
        {{0.52, 0.9, w, h}, {0.50, 0.9, w, h}, {0.52, 0, w, h}, {0.49, 0, w, h}},
    };
    int chosen[3];
    placeLetters(places, 3, chosen);
    EXPECT_EQ(0, chosen[0]);
    EXPECT_EQ(1, chosen[1]);
    EXPECT_EQ(2, chosen[2]);
    // Far apart, each where it likes best.
    LetterBox apart[2][4] = {
        {{0.1, 0.9, w, h}, {0.06, 0.9, w, h}, {0.1, 0, w, h}, {0.06, 0, w, h}},
        {{0.8, 0.9, w, h}, {0.84, 0.9, w, h}, {0.8, 0, w, h}, {0.84, 0, w, h}},
    };
    placeLetters(apart, 2, chosen);
    EXPECT_EQ(0, chosen[0]);
    EXPECT_EQ(0, chosen[1]);
}

TEST(LabelPlace, WhereTheCurveIsNot)
{
    // A curve across the top third near x = 0.5, low elsewhere.
    CurvePoint p[101];
    for (int i = 0; i <= 100; i++)
        p[i] = {i / 100.0, abs(i - 50) < 10 ? 0.95 : 0.1, 0};
    const double h = 0.06;
    EXPECT_DOUBLE_EQ(0, labelPlace(p, 101, 0.5, 0.02, h, 1)) << "a pole's x moves off the peak";
    EXPECT_DOUBLE_EQ(1 - h, labelPlace(p, 101, 0.2, 0.02, h, 1)) << "and stays at the top elsewhere";
    EXPECT_DOUBLE_EQ(1 - h, labelPlace(p, 101, 0.2, 0.02, h, 0)) << "a zero's o moves off the low curve";
    EXPECT_DOUBLE_EQ(0, labelPlace(p, 101, 0.5, 0.02, h, 0));
}

TEST(PhaseCurve, BreaksWhereItWraps)
{
    // Zeros outside the circle and poles at the origin: the phase falls as
    // -2w, by 360 degrees across the axis, so it must wrap.
    SectionCoefficients c = sectionCoefficients({1000, 0, 6000, 1.1f});
    static CurvePoint p[kMaxCurvePoints];
    int n = phaseCurve(c, freqAxis(AXIS_LINEAR), 1000, p);
    ASSERT_EQ(1000, n);
    int breaks = 0;
    for (int i = 0; i < n; i++) {
        ASSERT_GE(p[i].y, 0);
        ASSERT_LE(p[i].y, 1);
        if (p[i].breakBefore) {
            breaks++;
            EXPECT_GT(fabs(p[i].y - p[i - 1].y), 0.5);
        } else if (i > 0) {
            EXPECT_LE(fabs(p[i].y - p[i - 1].y), 0.5);
        }
    }
    EXPECT_GE(breaks, 1);
}

// The group delay against the phase of H, worked out from the poles and
// zeros themselves, differentiated numerically at every 50th column; all
// of it on its axis.
TEST(GroupDelayCurve, FollowsMinusTheSlopeOfThePhase)
{
    const Section s = {1000, 0.98f, 6000, 0.9f};
    SectionCoefficients c = sectionCoefficients(s);
    FreqAxis axis = freqAxis(AXIS_LOG);
    DelayAxis d = groupDelayAxis(c, axis, 640);
    static CurvePoint p[kMaxCurvePoints];
    ASSERT_EQ(640, groupDelayCurve(c, axis, d, 640, p));
    auto h = [&](double hz) {
        std::complex<double> z = std::polar(1.0, 2 * M_PI * hz / 44100);
        auto pair = [&](double f, double r) {
            std::complex<double> root = std::polar(r, 2 * M_PI * f / 44100);
            return (z - root) * (z - std::conj(root));
        };
        return pair(s.zeroHz, s.zeroRadius) / pair(s.poleHz, s.poleRadius);
    };
    double lowest = 1, highest = 0;
    for (int i = 0; i < 640; i++) {
        lowest = std::min(lowest, p[i].y);
        highest = std::max(highest, p[i].y);
        EXPECT_FALSE(p[i].breakBefore);
        if (i % 50)
            continue;
        double hz = freqAtFraction(axis, p[i].x), dw = 1e-6;
        double dhz = dw / (2 * M_PI) * 44100;
        double delay = -std::arg(h(hz + dhz) / h(hz - dhz)) / (2 * dw);
        EXPECT_NEAR(delayFraction(d, delay), p[i].y, 1e-3) << hz << " Hz";
    }
    // The axis is the curve's own: it spans it without clipping.
    EXPECT_GT(lowest, 0);
    EXPECT_LT(highest, 1);
    EXPECT_GT(highest - lowest, 0.5);
}

// Exactly at a zero on the unit circle there is no delay: the ends of a
// linear axis with the fixed zeros are left out, the rest drawn.
TEST(GroupDelayCurve, LeavesOutTheZerosOnTheCircle)
{
    SectionCoefficients c = sectionCoefficients({3000, 0.95f, -1, -1});
    FreqAxis axis = freqAxis(AXIS_LINEAR);
    DelayAxis d = groupDelayAxis(c, axis, 500);
    static CurvePoint p[kMaxCurvePoints];
    int n = groupDelayCurve(c, axis, d, 500, p);
    ASSERT_EQ(498, n);
    EXPECT_GT(p[0].x, 0);
    EXPECT_LT(p[n - 1].x, 1);
    EXPECT_TRUE(p[0].breakBefore);
}

TEST(Markers, WherePolesAndZerosSit)
{
    Marker m[4];
    FreqAxis lin = freqAxis(AXIS_LINEAR), log = freqAxis(AXIS_LOG);
    ASSERT_EQ(2, frequencyMarkers({11025, 0.9f, 5512.5f, 0.5f}, lin, m));
    EXPECT_DOUBLE_EQ(0.5, m[0].x);
    EXPECT_TRUE(m[0].pole);
    EXPECT_DOUBLE_EQ(0.25, m[1].x);
    EXPECT_FALSE(m[1].pole);
    // Fixed zeros at 0 and 22050 Hz; a log axis starts at 20 Hz.
    EXPECT_EQ(3, frequencyMarkers({1000, 0.9f, -1, -1}, lin, m));
    EXPECT_EQ(2, frequencyMarkers({1000, 0.9f, -1, -1}, log, m));
    // Pairs at the origin have no frequency; 5 Hz lies left of a log axis.
    EXPECT_EQ(0, frequencyMarkers({1000, 0, 5000, 0}, lin, m));
    EXPECT_EQ(1, frequencyMarkers({5, 0.9f, 5000, 0.9f}, log, m));
}

}  // namespace

// The whole chain's phase and delay: two sections of a one-sample delay
// (b = 0 1 0) are z^-2, of phase -2w and a delay of 2 samples at every
// frequency; a gain of -1 turns the phase by 180 degrees.
TEST(CascadeCurves, PhaseAndDelayOfTheWholeChain)
{
    for (double fs : {44100.0, 96000.0})
        for (double gain : {1.0, -2.0}) {
            Cascade c = {};
            c.fs = fs;
            c.gain = gain;
            c.count = 2;
            c.sections[0] = c.sections[1] = {{0, 1, 0}, {1, 0, 0}};
            FreqAxis axis = freqAxis(AXIS_LINEAR, fs);
            CurvePoint p[kMaxCurvePoints];
            int n = cascadePhaseCurve(c, axis, 300, p);
            ASSERT_EQ(300, n);
            int breaks = 0;
            for (int i = 0; i < n; i++) {
                double w = 2 * M_PI * freqAtFraction(axis, p[i].x) / fs;
                double want = remainder(-2 * w + (gain < 0 ? M_PI : 0), 2 * M_PI) * 180 / M_PI;
                double got = p[i].y * 360 - 180;
                // At a wrap either edge is right.
                EXPECT_NEAR(0, remainder(got - want, 360), 1e-6) << fs << " " << gain << " " << i;
                breaks += p[i].breakBefore;
            }
            // -2w runs through -pi on the way to -2 pi: the line breaks there.
            EXPECT_GE(breaks, 1) << fs << " " << gain;

            DelayAxis ms = cascadeGroupDelayAxisMs(c, axis, 300);
            double wantMs = 2 * 1000 / fs;
            EXPECT_LE(ms.bottom, wantMs);
            EXPECT_GE(ms.top, wantMs);
            DelayAxis samples = delayAxisInSamples(ms, fs);
            n = cascadeGroupDelayCurve(c, axis, samples, 300, p);
            ASSERT_EQ(300, n);
            for (int i = 0; i < n; i++)
                EXPECT_NEAR(delayFraction(samples, 2), p[i].y, 1e-9) << fs << " " << i;
        }
}
