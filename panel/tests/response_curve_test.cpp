// The numbers the response plot draws, against |H| worked out here from the
// poles and zeros themselves.
#include "response_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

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
