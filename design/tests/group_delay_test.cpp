// The group delay against the phase differentiated numerically in long
// double from the viewer's float coefficients, and at the zeros on the unit
// circle, where the phase jumps and the delay has a limit on either side.
#include "analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;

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
