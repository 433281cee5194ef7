// The designs against the audio-EQ cookbook's published formulas, worked out
// here in long double; the lines they give read back through the viewer's
// own arithmetic (src/filter.cpp); and every refusal with its reason.
#include "crossing.h"
#include "design.h"
#include "design_request.h"
#include "near_ends_reference.h"
#include "filter.h"
#include "constants.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;

struct Biquad {
    LD b0, b1, b2, a0, a1, a2;
};

// Straight from the cookbook, in its notation: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
Biquad cookbook(DesignType type, LD f0, LD Q, LD dBgain, LD S, LD fs = 44100)
{
    LD w0 = 2 * kPiL * f0 / fs, cw = cosl(w0), sw = sinl(w0);
    LD A = powl(10, dBgain / 40);
    LD alpha = sw / (2 * Q);
    switch (type) {
    case DESIGN_RESONATOR:  // the band-pass's denominator; the numerator is the test's business
    case DESIGN_BANDPASS:
        return {alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha};
    case DESIGN_NOTCH:
        return {1, -2 * cw, 1, 1 + alpha, -2 * cw, 1 - alpha};
    case DESIGN_LOWPASS:
        return {(1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
    case DESIGN_HIGHPASS:
        return {(1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
    case DESIGN_ALLPASS:
        return {1 - alpha, -2 * cw, 1 + alpha, 1 + alpha, -2 * cw, 1 - alpha};
    case DESIGN_PEAK:
        return {1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A};
    case DESIGN_LOWSHELF: {
        LD al = sw / 2 * sqrtl((A + 1 / A) * (1 / S - 1) + 2), sa = 2 * sqrtl(A) * al;
        return {A * ((A + 1) - (A - 1) * cw + sa), 2 * A * ((A - 1) - (A + 1) * cw),
                A * ((A + 1) - (A - 1) * cw - sa), (A + 1) + (A - 1) * cw + sa,
                -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - sa};
    }
    case DESIGN_HIGHSHELF: {
        LD al = sw / 2 * sqrtl((A + 1 / A) * (1 / S - 1) + 2), sa = 2 * sqrtl(A) * al;
        return {A * ((A + 1) + (A - 1) * cw + sa), -2 * A * ((A - 1) + (A + 1) * cw),
                A * ((A + 1) + (A - 1) * cw - sa), (A + 1) - (A - 1) * cw + sa,
                2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - sa};
    }
    default:
        break;
    }
    return {};
}

// The viewer's factors for a line, exactly as src/filter.cpp forms them.
void viewerFactors(Section s, Coeffs *poles, Coeffs *zeros)
{
    Coeffs a = poleCoefficients(s.poleHz, s.poleRadius);
    *poles = {-a.c1, -a.c2};  // 1 + c1 z^-1 + c2 z^-2
    *zeros = isFixedZeroPair(s.zeroHz, s.zeroRadius) ? fixedZeroCoefficients() : zeroCoefficients(s.zeroHz, s.zeroRadius);
}

// Float rounding of the line's four numbers and of the two coefficients, on
// the scale of each: 2r for c1, r^2 for c2. Over every type, f0 from 1 Hz
// up in steps of 1 %, and a spread of Q and gain, the worst is 1.5 of this.
const double kFloatSlack = 2 * FLT_EPSILON;

void expectFactor(LD c1, LD c2, Coeffs got, const char *what)
{
    double r = sqrt(fabs((double)c2));
    EXPECT_NEAR((double)c1, got.c1, kFloatSlack * 2 * r) << what << " c1";
    EXPECT_NEAR((double)c2, got.c2, kFloatSlack * r * r) << what << " c2";
}

struct DesignCase {
    const char *name;
    DesignType type;
    double f0, q, gainDb, slope;
};

void PrintTo(const DesignCase &c, std::ostream *os)
{
    *os << c.name;
}

const DesignCase kDesignCases[] = {
    {"ResonatorLow", DESIGN_RESONATOR, 20, 30, 0, 1},
    {"Resonator", DESIGN_RESONATOR, 1000, 10, 0, 1},
    {"BandpassNarrow", DESIGN_BANDPASS, 440, 50, 0, 1},
    {"BandpassWide", DESIGN_BANDPASS, 5000, 0.6, 0, 1},
    {"Notch60", DESIGN_NOTCH, 60, 30, 0, 1},
    {"NotchHigh", DESIGN_NOTCH, 18000, 2, 0, 1},
    {"LowpassButterworth", DESIGN_LOWPASS, 1000, M_SQRT1_2, 0, 1},
    {"LowpassResonant", DESIGN_LOWPASS, 8000, 8, 0, 1},
    {"LowpassLow", DESIGN_LOWPASS, 10, 0.8, 0, 1},
    {"Highpass", DESIGN_HIGHPASS, 200, M_SQRT1_2, 0, 1},
    {"HighpassNearNyquist", DESIGN_HIGHPASS, 21000, 3, 0, 1},
    {"Allpass", DESIGN_ALLPASS, 2000, 1, 0, 1},
    {"AllpassZerosFarOut", DESIGN_ALLPASS, 10000, 0.51, 0, 1},
    {"PeakBoost", DESIGN_PEAK, 1000, 2, 12, 1},
    {"PeakCut", DESIGN_PEAK, 3000, 4, -18, 1},
    {"PeakFlat", DESIGN_PEAK, 500, 1, 0, 1},
    {"LowshelfBoost", DESIGN_LOWSHELF, 100, 0, 6, 1},
    {"LowshelfCutSteep", DESIGN_LOWSHELF, 300, 0, -9, 1.5},
    {"LowshelfGentle", DESIGN_LOWSHELF, 100, 0, 6, 0.9},
    {"HighshelfBoost", DESIGN_HIGHSHELF, 8000, 0, 4, 1},
    {"HighshelfCut", DESIGN_HIGHSHELF, 2000, 0, -12, 0.8},
};

class CookbookTest : public testing::TestWithParam<DesignCase> {};

// At each rate the cookbook's w0 is 2 pi f0 / fs, and the line writes the
// design's angles in the viewer's 44100 Hz: its factors, through the
// viewer's own arithmetic, are the cookbook's at that rate.
TEST_P(CookbookTest, MatchesTheCookbookUpToItsGainAndReadsBackThroughTheViewer)
{
    const DesignCase &c = GetParam();
    for (double fs : {44100.0, 8000.0, 16000.0, 48000.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(testing::Message() << "at " << fs << " Hz");
        if (c.f0 >= 0.48 * fs)
            continue;
        DesignRequest r = defaultDesignRequest(c.type, c.f0);
        r.widthValue = c.q;
        r.gainDb = c.gainDb;
        r.slope = c.slope;
        r.fs = fs;
        Design d = makeDesign(r);
        ASSERT_TRUE(d.ok) << d.reason;
        EXPECT_EQ(fs, d.fs);

        Biquad k = cookbook(c.type, c.f0, c.q, c.gainDb, c.slope, fs);
        // The design's own coefficients, a[0] = 1.
        LD want[2][3] = {{k.b0 / k.a0, k.b1 / k.a0, k.b2 / k.a0}, {1, k.a1 / k.a0, k.a2 / k.a0}};
        if (c.type == DESIGN_RESONATOR) {
            // The band-pass's poles over a constant: 0 dB at f0.
            LD w0 = 2 * kPiL * c.f0 / fs;
            std::complex<LD> z(cosl(w0), -sinl(w0));
            LD g = std::abs((LD)1 + want[1][1] * z + want[1][2] * z * z);
            want[0][0] = g;
            want[0][1] = want[0][2] = 0;
        }
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR((double)want[0][i], d.b[i], 1e-12 * fabsl(want[0][0])) << "b" << i;
            EXPECT_NEAR((double)want[1][i], d.a[i], 1e-12) << "a" << i;
        }
        EXPECT_NEAR((double)want[0][0], d.gain, 1e-12 * fabsl(want[0][0]));

        // The line through the viewer's arithmetic gives the monic factors.
        Coeffs poles, zeros;
        viewerFactors(d.line, &poles, &zeros);
        expectFactor(want[1][1], want[1][2], poles, "poles");
        expectFactor(want[0][1] / want[0][0], want[0][2] / want[0][0], zeros, "zeros");

        // Where the poles sit, said at the design's rate: the angle of the
        // cookbook's pole over 2 pi, times fs.
        LD theta = acosl(-want[1][1] / (2 * sqrtl(want[1][2])));
        EXPECT_NEAR((double)(theta / (2 * kPiL) * fs), d.poleHz, 1e-9 * fs);
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, CookbookTest, testing::ValuesIn(kDesignCases),
                         [](const testing::TestParamInfo<DesignCase> &info) { return info.param.name; });

// The zeros that sit on the real axis are placed as the viewer's own special
// lines, not reached through an angle that rounds near 0 or pi.
TEST(DesignLines, RealAxisZerosAreExactLines)
{
    struct {
        DesignType type;
        Section zeros;
    } cases[] = {
        {DESIGN_RESONATOR, {0, 0, 0, 0}},
        {DESIGN_BANDPASS, {0, 0, -1, -1}},
        {DESIGN_LOWPASS, {0, 0, 22050, 1}},
        {DESIGN_HIGHPASS, {0, 0, 0, 1}},
        {DESIGN_DCBLOCK, {0, 0, 0, 1}},
    };
    for (auto &c : cases) {
        Design d = makeDesign(defaultDesignRequest(c.type, 1000));
        ASSERT_TRUE(d.ok) << designTypeName(c.type) << ": " << d.reason;
        EXPECT_EQ(c.zeros.zeroHz, d.line.zeroHz) << designTypeName(c.type);
        EXPECT_EQ(c.zeros.zeroRadius, d.line.zeroRadius) << designTypeName(c.type);
    }
    Design dc = makeDesign(defaultDesignRequest(DESIGN_DCBLOCK, 20));
    EXPECT_EQ(0, dc.line.poleHz);
}

TEST(DesignLines, ButterworthLowpassPolesSitBelowF0)
{
    Design d = makeDesign(defaultDesignRequest(DESIGN_LOWPASS, 1000));
    ASSERT_TRUE(d.ok);
    // The poles of a Q = 1/sqrt(2) low-pass at 1 kHz: 2 r cos(theta) = 2 cos(w0) / (1 + alpha).
    EXPECT_NEAR(709.5, d.poleHz, 0.05);
    EXPECT_EQ(22050, d.zeroHz);
}

// The pair's frequency must invert the viewer's angle, freq / 44100 *
// kTwoPi, not the true 2 pi: the two differ by 4e-10, below float rounding
// but not below double.
TEST(PairFromFactor, InvertsTheViewersAngleInDouble)
{
    const double factors[][2] = {{-1.99, 0.995}, {-0.3, 0.81}, {0, 1}, {1.9, 0.95}, {-2, 1}, {2, 1}};
    for (auto &f : factors) {
        double hz, radius;
        ASSERT_TRUE(pairFromFactor(f[0], f[1], &hz, &radius)) << f[0] << " " << f[1];
        EXPECT_NEAR(f[1], radius * radius, 1e-15);
        EXPECT_NEAR(f[0], -2 * radius * cos(hz / kSampleRate * kTwoPi), 1e-14) << f[0] << " " << f[1];
    }
    double hz, radius;
    EXPECT_TRUE(pairFromFactor(0, 0, &hz, &radius));
    EXPECT_EQ(0, hz);
    EXPECT_EQ(0, radius);
    EXPECT_FALSE(pairFromFactor(-1.5, 0.5, &hz, &radius));  // real roots 1 and 0.5
    EXPECT_FALSE(pairFromFactor(0, -1, &hz, &radius));
}

// |H|^2 of a design's own coefficients, in long double.
LD power(const Design &d, LD hz)
{
    LD w = 2 * kPiL * hz / 44100;
    std::complex<LD> z(cosl(w), -sinl(w));
    std::complex<LD> b = (LD)d.b[0] + (LD)d.b[1] * z + (LD)d.b[2] * z * z;
    std::complex<LD> a = (LD)1 + (LD)d.a[1] * z + (LD)d.a[2] * z * z;
    return std::norm(b) / std::norm(a);
}

// Where the design's power crosses level between lo and hi.
LD powerCrossing(const Design &d, LD level, LD lo, LD hi)
{
    return crossing([&](LD hz) { return power(d, hz); }, level, lo, hi);
}

struct WidthCase {
    const char *name;
    DesignType type;
    double f0, bw, gainDb;
};

void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << c.name;
}

// A bandwidth in Hz is the distance between the band-pass's -3 dB points,
// the notch's -3 dB points, and a peak's points of half its gain in dB.
const WidthCase kWidthCases[] = {
    {"BandpassNarrow", DESIGN_BANDPASS, 1000, 100, 0},
    {"BandpassWide", DESIGN_BANDPASS, 8000, 6000, 0},
    {"BandpassLow", DESIGN_BANDPASS, 50, 5, 0},
    {"Notch", DESIGN_NOTCH, 60, 2, 0},
    {"NotchWide", DESIGN_NOTCH, 15000, 3000, 0},
    {"PeakBoost", DESIGN_PEAK, 2000, 400, 9},
    {"PeakCut", DESIGN_PEAK, 300, 50, -15},
};

class WidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(WidthTest, EdgesLieTheBandwidthApart)
{
    const WidthCase &c = GetParam();
    DesignRequest r = defaultDesignRequest(c.type, c.f0);
    r.width = WIDTH_BANDWIDTH_HZ;
    r.widthValue = c.bw;
    r.gainDb = c.gainDb;
    Design d = makeDesign(r);
    ASSERT_TRUE(d.ok) << d.reason;
    LD level = c.type == DESIGN_PEAK ? powl(10, c.gainDb / 20.0L) : 0.5L;  // |H| = A for the peak
    LD lo = powerCrossing(d, level, 0, c.f0), hi = powerCrossing(d, level, c.f0, 22050);
    EXPECT_NEAR(c.bw, (double)(hi - lo), 1e-6 * c.bw);
}

INSTANTIATE_TEST_SUITE_P(Designs, WidthTest, testing::ValuesIn(kWidthCases),
                         [](const testing::TestParamInfo<WidthCase> &info) { return info.param.name; });

TEST(DesignGains, ResonatorAndBandpassPeakAtZeroDbAtF0)
{
    for (DesignType type : {DESIGN_RESONATOR, DESIGN_BANDPASS}) {
        DesignRequest r = defaultDesignRequest(type, 3000);
        r.widthValue = 5;
        Design d = makeDesign(r);
        ASSERT_TRUE(d.ok);
        EXPECT_NEAR(1, (double)power(d, 3000), 1e-12) << designTypeName(type);
    }
}

// (1 - z^-1)^2 / (1 - R z^-1)^2, -3 dB at its corner against unity.
TEST(DesignGains, DcBlockerIsThreeDbDownAtItsCorner)
{
    for (double f0 : {5.0, 20.0, 300.0, 6000.0}) {
        Design d = makeDesign(defaultDesignRequest(DESIGN_DCBLOCK, f0));
        ASSERT_TRUE(d.ok) << f0 << ": " << d.reason;
        EXPECT_NEAR(0.5, (double)power(d, f0), 1e-9) << f0;
        EXPECT_EQ(0, d.line.poleHz);
        EXPECT_EQ(1, d.gain);
        EXPECT_NEAR(-2 * d.line.poleRadius, d.a[1], 1e-7);
    }
}

struct RefusalCase {
    const char *name;
    DesignRequest request;
    const char *reason;  // a part of the sentence that says why
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}


const RefusalCase kRefusals[] = {
    {"QOfOneHalf", req(DESIGN_LOWPASS, 1000, WIDTH_Q, 0.5), "A Q of 0.5 gives real poles"},
    {"QBelowOneHalf", req(DESIGN_NOTCH, 1000, WIDTH_Q, 0.3), "Q must be above 0.5"},
    {"QZero", req(DESIGN_BANDPASS, 1000, WIDTH_Q, 0), "Q must be above 0.5; 0 is not"},
    {"QNegative", req(DESIGN_RESONATOR, 1000, WIDTH_Q, -2), "Q must be above 0.5; -2 is not"},
    {"QZeroOfABoost", req(DESIGN_PEAK, 1000, WIDTH_Q, 0, 12), "Q must be above 0.997631; 0 is not"},
    {"QNaN", req(DESIGN_ALLPASS, 1000, WIDTH_Q, kNaN), "Q must be a finite number"},
    {"QInfinite", req(DESIGN_ALLPASS, 1000, WIDTH_Q, kInf), "Q must be a finite number"},
    {"BandwidthZero", req(DESIGN_BANDPASS, 1000, WIDTH_BANDWIDTH_HZ, 0), "The bandwidth must be above 0"},
    {"BandwidthTooWide", req(DESIGN_BANDPASS, 1000, WIDTH_BANDWIDTH_HZ, 2000),
     "A bandwidth of 2000 Hz at 1000 Hz gives real poles"},
    {"BandwidthAboveNyquist", req(DESIGN_NOTCH, 1000, WIDTH_BANDWIDTH_HZ, 30000), "it must be below"},
    {"F0Zero", req(DESIGN_LOWPASS, 0, WIDTH_Q, 1), "f0 must lie between 0 and 22050 Hz"},
    {"F0Nyquist", req(DESIGN_LOWPASS, 22050, WIDTH_Q, 1), "22050 Hz does not"},
    {"F0Negative", req(DESIGN_DCBLOCK, -5, WIDTH_Q, 1), "-5 Hz does not"},
    {"F0Above", req(DESIGN_PEAK, 30000, WIDTH_Q, 1), "30000 Hz does not"},
    {"F0NaN", req(DESIGN_NOTCH, kNaN, WIDTH_Q, 1), "f0 must be a finite number"},
    {"F0Infinite", req(DESIGN_NOTCH, kInf, WIDTH_Q, 1), "f0 must be a finite number"},
    {"PeakBoostQTooLow", req(DESIGN_PEAK, 1000, WIDTH_Q, 0.9, 12), "needs a Q above 0.99763"},
    {"PeakCutQTooLow", req(DESIGN_PEAK, 1000, WIDTH_Q, 0.9, -12), "its poles would be real"},
    {"PeakBandwidthTooWide", req(DESIGN_PEAK, 1000, WIDTH_BANDWIDTH_HZ, 1000, 12), "must be narrower than"},
    {"PeakGainNaN", req(DESIGN_PEAK, 1000, WIDTH_Q, 2, kNaN), "The gain must be a finite number"},
    {"ShelfGainOverflows", req(DESIGN_HIGHSHELF, 3000, WIDTH_Q, 0, 1e308, 1), "A gain of 1e+308 dB is too large"},
    {"ShelfSlopeLow", req(DESIGN_LOWSHELF, 100, WIDTH_Q, 0, 6, 0.5), "has real poles and zeros"},
    {"ShelfSlopeLowAtHighGain", req(DESIGN_HIGHSHELF, 5000, WIDTH_Q, 0, 24, 0.65), "the slope must be above 0.679"},
    {"ShelfTooSteep", req(DESIGN_LOWSHELF, 100, WIDTH_Q, 0, 12, 6), "steeper than a shelf can be"},
    {"ShelfSlopeZero", req(DESIGN_HIGHSHELF, 100, WIDTH_Q, 0, 6, 0), "The slope must be above 0"},
    {"ShelfSlopeNaN", req(DESIGN_HIGHSHELF, 100, WIDTH_Q, 0, 6, kNaN), "The slope must be a finite number"},
    {"DcBlockCornerTooHigh", req(DESIGN_DCBLOCK, 7000, WIDTH_Q, 1), "at most 6091.4"},
    // Poles a float puts on the unit circle, or on the real axis.
    {"LowF0RoundsOntoTheCircle", req(DESIGN_LOWPASS, 1e-6, WIDTH_Q, 0.7071), "f0 must be at least"},
    {"LowF0RoundsReal", req(DESIGN_LOWPASS, 1e-5, WIDTH_Q, 0.7071), "round onto the unit circle"},
    {"F0AHairBelowNyquist", req(DESIGN_NOTCH, 22049.9999, WIDTH_Q, 0.7071), "f0 must be at most 22048.2861 Hz"},
    {"F0AlmostNothing", req(DESIGN_NOTCH, 1e-30, WIDTH_Q, 0.7071), "f0 must be at least"},
    {"HugeQ", req(DESIGN_NOTCH, 60, WIDTH_Q, 1e9), "Q must be at most"},
    {"HugestQ", req(DESIGN_RESONATOR, 1000, WIDTH_Q, 1e308), "Q must be at most"},
    {"NarrowestBand", req(DESIGN_BANDPASS, 1000, WIDTH_BANDWIDTH_HZ, 1e-9), "it must be at least"},
    {"HugeSlopeAtNoGain", req(DESIGN_LOWSHELF, 1000, WIDTH_Q, 0, 0, 1e308), "the slope must be at most"},
    {"HugeSlopeAtAGain", req(DESIGN_HIGHSHELF, 1000, WIDTH_Q, 0, 6, 1e308), "the slope must be below 17.59"},
    {"NoSuchType", req(DESIGN_TYPE_COUNT, 1000, WIDTH_Q, 1), "no design of that type"},
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, SaysWhy)
{
    Design d = makeDesign(GetParam().request);
    EXPECT_FALSE(d.ok);
    EXPECT_NE(std::string::npos, std::string(d.reason).find(GetParam().reason)) << d.reason;
}

INSTANTIATE_TEST_SUITE_P(Designs, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

// A refused shelf names the slope that would do, and it is the true limit.
// Just on the allowed side of it the cookbook's denominator has a conjugate
// pair (for the least slope) or its alpha is still real (for the greatest),
// and the design is made; just on the other side, neither.
struct ShelfLimitCase {
    DesignType type;
    double f0, gainDb, slope;
    const char *says;  // what comes before the number
};

TEST(ShelfRefusals, NameTheSlopeAtTheTrueLimit)
{
    const char *const kLeast = "the slope must be above ", *const kGreatest = "the slope must be below ";
    const ShelfLimitCase cases[] = {
        {DESIGN_LOWSHELF, 100, 6, 0.5, kLeast},     {DESIGN_HIGHSHELF, 5000, 24, 0.65, kLeast},
        {DESIGN_LOWSHELF, 300, -9, 0.2, kLeast},    {DESIGN_LOWSHELF, 100, 12, 6, kGreatest},
        {DESIGN_HIGHSHELF, 2000, -15, 10, kGreatest},
    };
    for (const ShelfLimitCase &c : cases) {
        Design refused = makeDesign(req(c.type, c.f0, WIDTH_Q, 0, c.gainDb, c.slope));
        ASSERT_FALSE(refused.ok) << c.slope;
        const char *at = strstr(refused.reason, c.says);
        ASSERT_NE(nullptr, at) << refused.reason;
        double limit = strtod(at + strlen(c.says), nullptr);
        bool least = c.says == kLeast;
        double inside = limit * (least ? 1.0001 : 0.9999), outside = limit * (least ? 0.9999 : 1.0001);
        Biquad in = cookbook(c.type, c.f0, 0, c.gainDb, inside), out = cookbook(c.type, c.f0, 0, c.gainDb, outside);
        if (least) {
            EXPECT_LT(in.a1 * in.a1 - 4 * in.a0 * in.a2, 0) << refused.reason;
            EXPECT_GT(out.a1 * out.a1 - 4 * out.a0 * out.a2, 0) << refused.reason;
        } else {
            EXPECT_TRUE(std::isfinite(in.a0)) << refused.reason;
            EXPECT_TRUE(std::isnan(out.a0)) << refused.reason;
        }
        Design made = makeDesign(req(c.type, c.f0, WIDTH_Q, 0, c.gainDb, inside));
        EXPECT_TRUE(made.ok) << "slope " << inside << ": " << made.reason;
        EXPECT_FALSE(makeDesign(req(c.type, c.f0, WIDTH_Q, 0, c.gainDb, outside)).ok) << "slope " << outside;
    }
}

// Near either end a double difference of numbers near 1 or 2 would keep few
// digits; against mpmath's, every coefficient is within a few ulps.
TEST(DesignLines, CoefficientsNearTheEndsHoldTheirDigits)
{
    for (const NearEndsReference &ref : kNearEndsReference) {
        Design d = makeDesign(req(ref.type, ref.f0, WIDTH_Q, ref.q));
        std::string what = std::string(designTypeName(ref.type)) + " " + std::to_string(ref.f0);
        ASSERT_TRUE(d.ok) << what << ": " << d.reason;
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(ref.b[i], d.b[i], 1e-14 * fabs(ref.b[i])) << what << " b" << i;
            EXPECT_NEAR(ref.a[i], d.a[i], 1e-14 * fabs(ref.a[i])) << what << " a" << i;
        }
    }
}

TEST(DesignNames, EveryTypeByName)
{
    for (int i = 0; i < DESIGN_TYPE_COUNT; i++) {
        DesignType t;
        ASSERT_TRUE(designTypeFromName(designTypeName((DesignType)i), &t));
        EXPECT_EQ(i, t);
    }
    DesignType t;
    EXPECT_FALSE(designTypeFromName("lowpas", &t));
    EXPECT_FALSE(designTypeFromName("", &t));
}

}  // namespace
