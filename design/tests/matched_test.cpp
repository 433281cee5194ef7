// Matched designs against their analog prototypes, the prototypes and the
// impulse-invariant poles worked out here in long double: the magnitude at
// 0 Hz, f0 and fs / 2, and the worst deviation up to 0.9 fs / 2 against the
// cookbook's, at 44.1, 48 and 96 kHz.
#include "analog.h"
#include "design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

typedef long double LD;
typedef std::complex<LD> C;
const LD kPiL = 3.141592653589793238462643383279502884L;

struct Case {
    const char *name;
    DesignType type;
    double f0, q, gainDb;
};

// The prototypes in s = j f / f0, and each one's denominator s^2 + p1 s + p0.
C prototype(const Case &c, LD f, LD *p1, LD *p0)
{
    LD A = powl(10, c.gainDb / 40), Q = c.q;
    if (c.type == DESIGN_LOWSHELF || c.type == DESIGN_HIGHSHELF)
        Q = 1 / sqrtl((A + 1 / A) * (1 / 1.0L - 1) + 2);  // slope 1
    C s(0, f / c.f0), s2 = s * s;
    *p1 = 1 / Q, *p0 = 1;
    switch (c.type) {
    case DESIGN_LOWPASS:
        return (LD)1 / (s2 + s / Q + (LD)1);
    case DESIGN_HIGHPASS:
        return s2 / (s2 + s / Q + (LD)1);
    case DESIGN_BANDPASS:
        return (s / Q) / (s2 + s / Q + (LD)1);
    case DESIGN_PEAK:
        *p1 = 1 / (A * Q);
        return (s2 + s * (A / Q) + (LD)1) / (s2 + s / (A * Q) + (LD)1);
    case DESIGN_LOWSHELF:
        *p1 = 1 / (sqrtl(A) * Q), *p0 = 1 / A;
        return A * (s2 + s * (sqrtl(A) / Q) + A) / (A * s2 + s * (sqrtl(A) / Q) + (LD)1);
    default:
        *p1 = sqrtl(A) / Q, *p0 = A;
        return A * (A * s2 + s * (sqrtl(A) / Q) + (LD)1) / (s2 + s * (sqrtl(A) / Q) + A);
    }
}

LD prototypeDb(const Case &c, LD f)
{
    LD p1, p0;
    return 20 * log10l(std::abs(prototype(c, f, &p1, &p0)));
}

LD designDb(const Design &d, LD f)
{
    C z1 = std::polar((LD)1, -2 * kPiL * f / d.fs), z2 = z1 * z1;
    return 20 * log10l(std::abs(((LD)d.b[0] + (LD)d.b[1] * z1 + (LD)d.b[2] * z2) /
                                ((LD)d.a[0] + (LD)d.a[1] * z1 + (LD)d.a[2] * z2)));
}

LD worstUpTo(const Design &d, const Case &c)
{
    LD worst = 0;
    for (int i = 1; i <= 20000; i++) {
        LD f = 0.45L * d.fs * i / 20000;
        LD dev = fabsl(designDb(d, f) - prototypeDb(c, f));
        if (std::isfinite(dev))
            worst = std::max(worst, dev);
    }
    return worst;
}

const Case kCases[] = {
    {"Lowpass1k", DESIGN_LOWPASS, 1000, M_SQRT1_2, 0},   {"LowpassResonant8k", DESIGN_LOWPASS, 8000, 4, 0},
    {"Highpass1k", DESIGN_HIGHPASS, 1000, M_SQRT1_2, 0}, {"Highpass12k", DESIGN_HIGHPASS, 12000, 2, 0},
    {"Bandpass2k", DESIGN_BANDPASS, 2000, 2, 0},         {"Bell16k", DESIGN_PEAK, 16000, 1, 6},
    {"Cut10k", DESIGN_PEAK, 10000, 2, -12},               {"Bell1k", DESIGN_PEAK, 1000, 1, 6},
    {"Lowshelf1k", DESIGN_LOWSHELF, 1000, 0, 6},          {"Highshelf10k", DESIGN_HIGHSHELF, 10000, 0, -12},
    {"Highshelf16k", DESIGN_HIGHSHELF, 16000, 0, 6},
};

class MatchedTest : public testing::TestWithParam<Case> {};

TEST_P(MatchedTest, MeetsItsPrototypeAtTheMatchedPointsAndBeatsTheCookbook)
{
    const Case &c = GetParam();
    for (double fs : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(testing::Message() << "at " << fs << " Hz");
        DesignRequest r = defaultDesignRequest(c.type, c.f0);
        r.fs = fs;
        if (c.q > 0)
            r.widthValue = c.q;
        r.gainDb = c.gainDb;
        Design cookbook = makeDesign(r);
        r.matched = 1;
        Design d = makeDesign(r);
        ASSERT_TRUE(d.ok) << d.reason;
        ASSERT_TRUE(cookbook.ok) << cookbook.reason;

        // The poles: e^(s T) of the prototype's, s in rad/sample.
        LD p1, p0, w0 = 2 * kPiL * c.f0 / fs;
        prototype(c, 0, &p1, &p0);
        C s = C(-p1 / 2, sqrtl(p0 - p1 * p1 / 4)) * w0, z = std::exp(s);
        EXPECT_NEAR((double)(-2 * z.real()), d.a[1], 1e-12);
        EXPECT_NEAR((double)std::norm(z), d.a[2], 1e-12);

        // Exact at 0 Hz and f0; at fs / 2 where the section's zeros allow all
        // three, else the double real zero that meets the first two.
        if (c.type != DESIGN_HIGHPASS && c.type != DESIGN_BANDPASS) {
            EXPECT_NEAR((double)prototypeDb(c, 0), (double)designDb(d, 0), 1e-9);
        }
        EXPECT_NEAR((double)prototypeDb(c, c.f0), (double)designDb(d, c.f0), 1e-9);
        bool doubleZero = d.line.zeroHz == 0 || d.line.zeroHz == 22050 || d.line.zeroHz == -1;
        if (!doubleZero) {
            EXPECT_NEAR((double)prototypeDb(c, fs / 2), (double)designDb(d, fs / 2), 1e-9);
        }
        // Nearer the prototype than the cookbook, wherever it was off.
        LD matched = worstUpTo(d, c), bilinear = worstUpTo(cookbook, c);
        EXPECT_LE((double)matched, (double)std::max(bilinear, (LD)0.05)) << "matched " << (double)matched
                                                                          << " dB, cookbook " << (double)bilinear;
        // And the library's measure of it is this one.
        EXPECT_NEAR((double)matched, analogDeviation(r, d).db, 0.02 + 0.01 * (double)matched);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, MatchedTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

// What matching buys in the two cases that show the cramping worst, at
// 44.1 kHz: the 1 kHz low-pass from 26 dB off to under 3, the bell at
// 16 kHz from 4 dB to under half a dB.
TEST(Matched, TheCrampedCasesComeBack)
{
    for (Case c : {kCases[0], kCases[5]}) {
        DesignRequest r = defaultDesignRequest(c.type, c.f0);
        r.widthValue = c.q;
        r.gainDb = c.gainDb;
        LD cookbook = worstUpTo(makeDesign(r), c);
        r.matched = 1;
        LD matched = worstUpTo(makeDesign(r), c);
        EXPECT_GT((double)cookbook, c.type == DESIGN_LOWPASS ? 25 : 4) << c.name;
        EXPECT_LT((double)matched, c.type == DESIGN_LOWPASS ? 3 : 0.5) << c.name;
    }
}

TEST(Matched, RefusedWhereThereIsNoMatchedForm)
{
    for (DesignType t : {DESIGN_NOTCH, DESIGN_ALLPASS, DESIGN_RESONATOR, DESIGN_DCBLOCK}) {
        DesignRequest r = defaultDesignRequest(t, 1000);
        r.matched = 1;
        Design d = makeDesign(r);
        EXPECT_FALSE(d.ok) << designTypeName(t);
        EXPECT_NE(nullptr, strstr(d.reason, "has no matched form")) << d.reason;
    }
}

}  // namespace
