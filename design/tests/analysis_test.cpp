// The analysis of a line against direct complex evaluation of H(e^jw) in
// long double from the viewer's float coefficients, and against root and
// stability facts worked out by hand; the group delay against the phase
// differentiated numerically in long double, and at the zeros on the unit
// circle, where the phase jumps and the delay has a limit on either side.
#include "crossing.h"
#include "analysis.h"
#include "constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;

// H(e^jw) = (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2), evaluated as written.
std::complex<LD> direct(SectionCoefficients c, LD hz)
{
    LD w = 2 * kPiL * hz / 44100;
    std::complex<LD> z1(cosl(w), -sinl(w));
    std::complex<LD> num = (LD)1 + (LD)c.b1 * z1 + (LD)c.b2 * z1 * z1;
    std::complex<LD> den = (LD)1 - (LD)c.a1 * z1 - (LD)c.a2 * z1 * z1;
    return num / den;
}

LD directDb(SectionCoefficients c, LD hz)
{
    return 10 * log10l(std::norm(direct(c, hz)));
}

// The difference of two angles in degrees, brought into (-180, 180].
double angleDiff(double a, double b)
{
    double d = fmod(a - b, 360);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

struct ResponseCase {
    const char *name;
    Section line;
    double hz;
};

void PrintTo(const ResponseCase &c, std::ostream *os)
{
    *os << c.name;
}

const ResponseCase kResponseCases[] = {
    {"NearDcResonatorAt5Hz", {20, 0.9995f, 0, 0}, 5},
    {"NearDcResonatorAt1Hz", {20, 0.9995f, 0, 0}, 1},
    {"NearDcResonatorAtItsPeak", {20, 0.9995f, 0, 0}, 19.66},
    {"NearDcResonatorFarAway", {20, 0.9995f, 0, 0}, 15000},
    {"NarrowerStillAt3Hz", {10, 0.99999f, 0, 0}, 3},
    {"NearNyquistResonator", {22000, 0.9995f, 0, 0}, 22040},
    {"NearNyquistResonatorAtTheTop", {22000, 0.9995f, 0, 0}, 22049.9},
    {"PolesAndZeros", {700, 0.99f, 4500, 0.9f}, 1000},
    {"BesideANotch", {1000, 0.9f, 1000, 1}, 1000.5},
    {"BesideALowNotch", {60, 0.999f, 60, 1}, 59},
    {"FixedZerosMidBand", {3000, 0.95f, -1, -1}, 3100},
    {"FixedZerosNearDc", {30, 0.999f, -1, -1}, 2},
    {"Unstable", {500, 1.01f, 0, 0}, 400},
    // Where the zeros' angle and the poles' differ by more than 180 degrees
    // and the phase has to be brought back into range, each way.
    {"AllPassJustAboveItsCentre", {2000, 0.9f, 2000, 1 / 0.9f}, 2142},
    {"ZerosOutsideWrapUp", {15000, 0.95f, 3000, 1.5f}, 6579},
    {"NoPolesNoZeros", {0, 0, 0, 0}, 1234},
    {"AtDc", {300, 0.8f, 5000, 0.7f}, 0},
    {"AtNyquist", {300, 0.8f, 5000, 0.7f}, 22050},
};

class ResponseTest : public testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseTest, MatchesDirectEvaluationInLongDouble)
{
    const ResponseCase &c = GetParam();
    SectionCoefficients k = sectionCoefficients(c.line);
    ResponsePoint p = sectionResponse(k, c.hz);
    std::complex<LD> h = direct(k, c.hz);
    EXPECT_NEAR((double)(10 * log10l(std::norm(h))), p.db, 1e-9);
    EXPECT_NEAR(0, angleDiff((double)(atan2l(h.imag(), h.real()) * 180 / kPiL), p.phaseDeg), 1e-9);
    EXPECT_GT(p.phaseDeg, -180);
    EXPECT_LE(p.phaseDeg, 180);
}

INSTANTIATE_TEST_SUITE_P(Lines, ResponseTest, testing::ValuesIn(kResponseCases),
                         [](const testing::TestParamInfo<ResponseCase> &info) { return info.param.name; });

// The line "20 0.9995 0 0" at 5 Hz, worked by hand from its two poles at
// r = 0.9995, theta = 2 pi 20 / 44100: |1 - p e^-jw| |1 - p* e^-jw| is about
// |(1 - r) + j(theta - w)| |(1 - r) + j(theta + w)| = 2.195e-3 * 3.598e-3,
// so 1/|A| is about 102.05 dB (102.058 with unrounded coefficients, 102.081
// with the viewer's floats). The plain cosine form in float gives 69.2 dB.
TEST(Response, NearDcResonatorHasItsGainAtFiveHz)
{
    SectionCoefficients k = sectionCoefficients({20, 0.9995f, 0, 0});
    EXPECT_NEAR(102.081, sectionResponse(k, 5).db, 0.001);
}

TEST(Response, ZerosOnTheUnitCircleGiveMinusInfinity)
{
    const struct {
        Section line;
        double hz;
    } cases[] = {
        {{500, 0.9f, 0, 1}, 0},          // z = 1: the high-pass zeros
        {{500, 0.9f, 22050, 1}, 22050},  // z = -1: the low-pass zeros
        {{500, 0.9f, -1, -1}, 0},        // the fixed zeros, both ends
        {{500, 0.9f, -1, -1}, 22050},
    };
    for (auto &c : cases) {
        double db = sectionResponse(sectionCoefficients(c.line), c.hz).db;
        EXPECT_TRUE(std::isinf(db) && db < 0) << c.line.zeroHz << " at " << c.hz << ": " << db;
    }
    double pole = sectionResponse(sectionCoefficients({0, 1, 0, 0}), 0).db;
    EXPECT_TRUE(std::isinf(pole) && pole > 0) << pole;
}

// The phase is continuous wherever the response is: densely sampled, no
// step between neighbours except across a zero on the unit circle, where it
// is 180 degrees. All-pole sections never reach +-180, so nothing wraps.
TEST(Response, PhaseIsContinuousExceptAcrossUnitCircleZeros)
{
    const struct {
        Section line;
        double stepAtHz;  // 0: none
    } cases[] = {
        {{20, 0.9995f, 0, 0}, 0},
        {{1000, 0.999f, 0, 0}, 0},
        {{21000, 0.99f, 0, 0}, 0},
        {{700, 0.99f, 4500, 0.9f}, 0},
        {{1000, 0.9f, 2500, 1}, 2500},
    };
    for (auto &c : cases) {
        SectionCoefficients k = sectionCoefficients(c.line);
        const int n = 200000;
        double last = sectionResponse(k, 0).phaseDeg;
        int steps = 0;
        for (int i = 1; i <= n; i++) {
            double hz = 22050.0 * i / n;
            double ph = sectionResponse(k, hz).phaseDeg;
            double d = fabs(angleDiff(ph, last));
            if (d > 5) {
                steps++;
                EXPECT_NEAR(c.stepAtHz, hz, 0.2) << "a step of " << d << " degrees";
                EXPECT_NEAR(180, d, 1) << "at " << hz << " Hz";
            }
            if (c.stepAtHz == 0) {
                EXPECT_LT(fabs(ph), 180);
            }
            last = ph;
        }
        EXPECT_EQ(c.stepAtHz == 0 ? 0 : 1, steps) << c.line.poleHz << " " << c.line.zeroHz;
    }
}

TEST(Coefficients, AreTheViewersAndTheCommonConvention)
{
    SectionCoefficients k = sectionCoefficients({11025, 0.5f, 0, 0.5f});
    // cos(pi / 2) with the viewer's slightly long 2 pi is -1.2e-9, not 0.
    EXPECT_FLOAT_EQ(-0.25f, k.a2);
    EXPECT_NEAR(0, k.a1, 1e-8);
    EXPECT_FLOAT_EQ(-1, k.b1);
    EXPECT_FLOAT_EQ(0.25f, k.b2);
    SectionCoefficients fixed = sectionCoefficients({1000, 0.9f, -1, -1});
    EXPECT_EQ(0, fixed.b1);
    EXPECT_EQ(-1, fixed.b2);
    TransferFunction t = transferFunction({1.5f, -0.75f, 0.25f, 0.5f});
    const double b[3] = {1, 0.25, 0.5}, a[3] = {1, -1.5, 0.75};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(b[i], t.b[i]);
        EXPECT_EQ(a[i], t.a[i]);
    }
}

TEST(Roots, ArePlacedAndOrdered)
{
    SectionRoots r = sectionRoots(sectionCoefficients({700, 0.99f, 4500, 0.9f}));
    const double theta = 700 / 44100.0 * kTwoPi;
    EXPECT_NEAR(0.99 * cos(theta), r.poles[0].re, 1e-7);
    EXPECT_NEAR(0.99 * sin(theta), r.poles[0].im, 1e-6);
    EXPECT_NEAR(-r.poles[0].im, r.poles[1].im, 0);
    EXPECT_NEAR(0.99, r.poles[0].radius, 1e-7);
    EXPECT_NEAR(700, r.poles[0].hz, 0.05);
    EXPECT_NEAR(-700, r.poles[1].hz, 0.05);
    EXPECT_NEAR(4500, r.zeros[0].hz, 0.05);
    EXPECT_NEAR(theta, r.poles[0].angle, 1e-4);

    // The fixed zeros: 1 first, then -1.
    SectionCoefficients k = sectionCoefficients({0, 0.9f, -1, -1});
    SectionRoots f = sectionRoots(k);
    EXPECT_EQ(1, f.zeros[0].re);
    EXPECT_EQ(-1, f.zeros[1].re);
    EXPECT_EQ(0, f.zeros[0].hz);
    EXPECT_NEAR(22050, f.zeros[1].hz, 1e-5);
    // A double pole at z = 0.9 in exact arithmetic; float rounding of 1.8
    // and 0.81 splits it by the square root of a rounding, about 1e-4, into
    // two real poles, the larger first.
    EXPECT_EQ(0, f.poles[0].im);
    EXPECT_GT(f.poles[0].re, f.poles[1].re);
    EXPECT_NEAR(0.9, f.poles[0].re, 3e-4);
    EXPECT_NEAR(0.9, f.poles[1].re, 3e-4);
    EXPECT_NEAR(k.a1, f.poles[0].re + f.poles[1].re, 1e-15);
    EXPECT_NEAR(-k.a2, f.poles[0].re * f.poles[1].re, 1e-15);
}

TEST(Stability, ByWhereThePolesAre)
{
    const struct {
        Section line;
        Stability want;
    } cases[] = {
        {{500, 0.9f, 0, 0}, STABLE},
        {{500, 0.9999f, 0, 0}, STABLE},
        {{0, 0, 0, 0}, STABLE},
        {{500, 1, 0, 0}, ON_UNIT_CIRCLE},
        {{0, 1, 0, 0}, ON_UNIT_CIRCLE},   // double pole at z = 1
        {{0, -1, 0, 0}, ON_UNIT_CIRCLE},  // double pole at z = -1
        {{500, 1.0001f, 0, 0}, UNSTABLE},
        {{0, 1.5f, 0, 0}, UNSTABLE},
        {{NAN, 0.5f, 0, 0}, UNSTABLE},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.want, sectionStability(sectionCoefficients(c.line)))
            << c.line.poleHz << " " << c.line.poleRadius;
    EXPECT_STREQ("stable", stabilityName(STABLE));
    EXPECT_STREQ("on the unit circle", stabilityName(ON_UNIT_CIRCLE));
    EXPECT_STREQ("unstable", stabilityName(UNSTABLE));
}

// The peak against a fine grid in long double, refined around the best cell.
TEST(Peak, IsTheHighestPointOfTheResponse)
{
    const Section lines[] = {
        {1000, 0.99f, 0, 0},   {20, 0.9995f, 0, 0},   {22000, 0.999f, 0, 0}, {709.503906f, 0.904163897f, 22050, 1},
        {5000, 0.95f, -1, -1}, {3000, 0.7f, 3000, 0.95f}, {100, 0.3f, 8000, 0.99f},
    };
    for (const Section &s : lines) {
        SectionCoefficients k = sectionCoefficients(s);
        Peak p = sectionPeak(k);
        LD bestHz = 0, best = -INFINITY;
        for (int i = 0; i <= 100000; i++) {
            LD hz = 22050.0L * i / 100000;
            LD db = directDb(k, hz);
            if (db > best)
                best = db, bestHz = hz;
        }
        for (int i = -2000; i <= 2000; i++) {
            LD hz = bestHz + 0.2205L * i / 2000;
            if (hz < 0 || hz > 22050)
                continue;
            LD db = directDb(k, hz);
            if (db > best)
                best = db, bestHz = hz;
        }
        EXPECT_GE(p.db, (double)best - 1e-6) << s.poleHz << " " << s.poleRadius;
        EXPECT_NEAR((double)directDb(k, p.hz), p.db, 1e-9);
        EXPECT_NEAR((double)bestHz, p.hz, 0.01) << s.poleHz << " " << s.poleRadius;
    }
}

TEST(Peak, FlatResponsePeaksAtDc)
{
    Peak p = sectionPeak(sectionCoefficients({1000, 0.9f, 1000, 0.9f}));
    EXPECT_EQ(0, p.hz);
    EXPECT_EQ(0, p.db);
}

// Maximally flat at an end, as their designs are, whatever the float
// coefficients ripple a hair above it: the peak is at that end. The lines
// are polezo-design's lowpass 400 and highpass 100.
TEST(Peak, FlatAtAnEndPeaksThere)
{
    const struct {
        Section s;
        double hz;
    } cases[] = {
        {{282.99588f, 0.960502923f, 22050, 1}, 0},
        {{70.7130737f, 0.989975989f, 0, 1}, 22050},
    };
    for (const auto &c : cases) {
        SectionCoefficients k = sectionCoefficients(c.s);
        Peak p = sectionPeak(k);
        EXPECT_EQ(c.hz, p.hz) << c.s.poleHz;
        EXPECT_NEAR((double)directDb(k, c.hz), p.db, 1e-9) << c.s.poleHz;
        // Nowhere more than a thousandth of a dB above it.
        for (int i = 0; i <= 20000; i++)
            ASSERT_LE((double)directDb(k, 22050.0L * i / 20000), p.db + 1e-3) << c.s.poleHz << " at " << i;
    }
}

// Where 1/|A|^2 falls to half its peak.
LD halfPowerPoint(SectionCoefficients c, LD lo, LD hi, LD level)
{
    SectionCoefficients poles = {c.a1, c.a2, 0, 0};
    return crossing([&](LD hz) { return directDb(poles, hz); }, level, lo, hi);
}

TEST(PoleBandwidth, IsTheDistanceOfTheHalfPowerPoints)
{
    const Section lines[] = {
        {1000, 0.99f, 0, 0}, {20, 0.9995f, 0, 0}, {22000, 0.999f, 0, 0}, {5000, 0.8f, 300, 1}, {11025, 0.5f, 0, 0},
    };
    for (const Section &s : lines) {
        SectionCoefficients k = sectionCoefficients(s);
        SectionCoefficients poles = {k.a1, k.a2, 0, 0};
        Peak p = sectionPeak(poles);
        LD level = p.db - 10 * log10l(2);
        LD lo = halfPowerPoint(k, 0, p.hz, level), hi = halfPowerPoint(k, p.hz, 22050, level);
        EXPECT_NEAR((double)(hi - lo), poleBandwidthHz(k), 1e-6 * (double)(hi - lo) + 1e-9)
            << s.poleHz << " " << s.poleRadius;
    }
    // Near r = 1, and far from 0 Hz, the width is about (1 - r) 44100 / pi.
    EXPECT_NEAR(0.0005 * 44100 / M_PI, poleBandwidthHz(sectionCoefficients({1000, 0.9995f, 0, 0})), 0.01);
}

TEST(PoleBandwidth, IsNaNWithoutAResonance)
{
    const Section lines[] = {
        {0, 0.9f, 0, 0},      // a double real pole: the peak is at 0 Hz
        {22050, 0.9f, 0, 0},  // and at 22050 Hz
        {1000, 0, 0, 0},      // no poles
        {300, 0.3f, 0, 0},    // too wide: 0 Hz is within 3 dB of the peak
    };
    for (const Section &s : lines)
        EXPECT_TRUE(std::isnan(poleBandwidthHz(sectionCoefficients(s)))) << s.poleHz << " " << s.poleRadius;
}

// ---- the group delay ------------------------------------------------------

// The angle of H(e^jw) = (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2).
LD phase(SectionCoefficients c, LD w)
{
    std::complex<LD> z1(cosl(w), -sinl(w));
    std::complex<LD> num = (LD)1 + (LD)c.b1 * z1 + (LD)c.b2 * z1 * z1;
    std::complex<LD> den = (LD)1 - (LD)c.a1 * z1 - (LD)c.a2 * z1 * z1;
    return std::arg(num / den);
}

// -d(phase)/dw by central differences, the step across brought into (-pi, pi].
LD numericDelay(SectionCoefficients c, LD hz)
{
    LD w = 2 * kPiL * hz / 44100, step = 1e-7L;
    LD d = phase(c, w + step) - phase(c, w - step);
    while (d > kPiL)
        d -= 2 * kPiL;
    while (d <= -kPiL)
        d += 2 * kPiL;
    return -d / (2 * step);
}

struct DelayCase {
    const char *name;
    Section line;
    double hz;
};

void PrintTo(const DelayCase &c, std::ostream *os)
{
    *os << c.name;
}

const DelayCase kDelayCases[] = {
    {"ResonatorAtItsPeak", {1000, 0.99f, 0, 0}, 1000},
    {"ResonatorBelowItsPeak", {1000, 0.99f, 0, 0}, 900},
    {"SharpResonatorAtItsPeak", {300, 0.9995f, 0, 0}, 300},
    {"NearDcResonator", {20, 0.999f, 0, 0}, 15},
    {"NearNyquistResonator", {22000, 0.999f, 0, 0}, 22040},
    {"PolesAndZeros", {700, 0.99f, 4500, 0.9f}, 3000},
    {"ZerosOutside", {15000, 0.95f, 3000, 1.5f}, 6579},
    {"AllPass", {2000, 0.9f, 2000, 1 / 0.9f}, 2100},
    {"BesideANotch", {1000, 0.9f, 1000, 1}, 1010},
    {"FixedZerosMidBand", {3000, 0.95f, -1, -1}, 3100},
    {"LowpassZerosFarFromThem", {709.5f, 0.904f, 22050, 1}, 5000},
    {"RealPoles", {0, 0.5f, 0, 0}, 2000},
    {"Unstable", {500, 1.01f, 0, 0}, 400},
    {"NoPolesNoZeros", {0, 0, 0, 0}, 1234},
    {"PolesAtTheOriginZerosInside", {0, 0, 5000, 0.5f}, 0},
};

class GroupDelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(GroupDelayTest, IsMinusTheSlopeOfThePhase)
{
    const DelayCase &c = GetParam();
    SectionCoefficients k = sectionCoefficients(c.line);
    double want = (double)numericDelay(k, c.hz);
    EXPECT_NEAR(want, sectionGroupDelay(k, c.hz), 1e-7 * fmax(1, fabs(want)));
}

INSTANTIATE_TEST_SUITE_P(Lines, GroupDelayTest, testing::ValuesIn(kDelayCases),
                         [](const testing::TestParamInfo<DelayCase> &info) { return info.param.name; });

// A resonator's delay at its poles' angle, worked from the pole pair
// r e^+-jt at w = t: r / (1 - r) from the near pole, and from the far one
// (r^2 - r cos 2t) / (1 - 2r cos 2t + r^2) taken away; 1000 Hz at 0.99
// gives 98.6.
TEST(GroupDelay, OfAResonatorAtItsPoles)
{
    SectionCoefficients k = sectionCoefficients({1000, 0.99f, 0, 0});
    LD r = sqrtl(-(LD)k.a2), t = acosl((LD)k.a1 / (2 * r)), c2 = cosl(2 * t);
    LD want = r / (1 - r) - (r * r - r * c2) / (1 - 2 * r * c2 + r * r);
    LD hz = t / (2 * kPiL) * 44100;
    EXPECT_NEAR((double)want, sectionGroupDelay(k, (double)hz), 1e-9 * (double)want);
    EXPECT_NEAR(98.6, (double)want, 0.05);
}

// A zero on the unit circle adds 1/2 a sample on either side of itself,
// however close: the line's delay there is 1 (two such zeros) plus the
// poles' alone, each side alike. Exactly at it the phase jumps by 180
// degrees and there is no delay to give, only NaN.
TEST(GroupDelay, BesideAndAtZerosOnTheUnitCircle)
{
    const struct {
        const char *name;
        Section line;
        int exact;  // the zero's frequency is a double exactly (0 Hz, 22050 Hz)
    } cases[] = {
        {"LowpassAtNyquist", {709.5f, 0.904f, 22050, 1}, 1},
        {"HighpassAtDc", {709.5f, 0.904f, 0, 1}, 1},
        {"FixedZerosAtDc", {3000, 0.95f, -1, -1}, 1},
        {"FixedZerosAtNyquist", {3000, 0.95f, -1, -1}, 1},
        {"Notch", {1000, 0.99f, 1000, 1}, 0},
        {"LowNotch", {60, 0.999f, 60, 1}, 0},
    };
    for (auto &c : cases) {
        SectionCoefficients k = sectionCoefficients(c.line);
        SectionCoefficients poles = k;
        poles.b1 = poles.b2 = 0;
        // Where the zero is, from the float coefficients: the fixed zeros'
        // two ends are told apart by the case's name.
        double zeroHz;
        if (c.exact)
            zeroHz = strstr(c.name, "Dc") ? 0 : 22050;
        else
            zeroHz = (double)(acosl(-(LD)k.b1 / 2) / (2 * kPiL) * 44100);
        if (c.exact) {
            EXPECT_TRUE(std::isnan(sectionGroupDelay(k, zeroHz))) << c.name;
        }
        for (double away : {1e-9, 1e-6, 1e-3, -1e-9, -1e-6, -1e-3}) {
            double hz = zeroHz + away;
            if (hz < 0 || hz > 22050)
                continue;
            double want = 1 + (double)numericDelay(poles, hz);
            EXPECT_NEAR(want, sectionGroupDelay(k, hz), 1e-7 * fabs(want)) << c.name << " " << away;
        }
    }
}

// Zeros just inside the circle are no limit: at their angle the near one
// takes away r / (1 - r), large and finite.
TEST(GroupDelay, ZerosJustInsideTheCircleAreLargeAndNegative)
{
    SectionCoefficients k = sectionCoefficients({1000, 0.9f, 1000, 0.99999f});
    LD r = sqrtl((LD)k.b2), hz = acosl(-(LD)k.b1 / (2 * r)) / (2 * kPiL) * 44100;
    double got = sectionGroupDelay(k, (double)hz);
    EXPECT_LT(got, -9e4);
    EXPECT_NEAR((double)numericDelay(k, hz), got, 1e-3 * fabs(got));
}

}  // namespace
