// Frequencies at a rate: the line's angle for f at fs, the response and the
// group delay of a line read at that rate against the transfer function
// evaluated here, and the refusals' bounds at the rate.
#include "analysis.h"
#include "design.h"
#include "filter.h"
#include "rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

namespace {

typedef long double LD;
const LD kPiL = 3.141592653589793238462643383279502884L;

const double kRates[] = {8000, 16000, 22050, 44100, 48000, 96000, 192000, 384000};

// The viewer turns a line's frequency into an angle as freq / 44100 * kTwoPi
// (src/filter.cpp); at a rate, f must come out as 2 pi f / fs to the
// viewer's own 2 pi, and fs / 2 exactly on the negative real axis.
TEST(Rate, LineFrequenciesAreTheAngleAtTheRate)
{
    for (double fs : kRates) {
        for (double f : {0.0, 1.0, 50.0, 1000.0, 0.3 * fs, fs / 2}) {
            double onLine = lineHz(f, fs);
            EXPECT_NEAR(f / fs, onLine / 44100, 1e-16) << f << " Hz at " << fs;
            EXPECT_NEAR(f, hzAtRate(onLine, fs), 1e-12 * fs) << f << " Hz at " << fs;
        }
        EXPECT_EQ(22050, lineHz(fs / 2, fs)) << fs;
        EXPECT_EQ(fs / 2, hzAtRate(22050, fs)) << fs;
    }
    for (double f : {0.1, 1000.1, 12345.678, 22049.9})
        EXPECT_EQ(f, lineHz(f, 44100)) << "at the viewer's rate a frequency is its own line";
}

TEST(Rate, RatesOutsideTheRangeAreRefused)
{
    for (double fs : {1.0, 8000.0, 384000.0})
        EXPECT_TRUE(rateUsable(fs)) << fs;
    for (double fs : {0.0, -44100.0, 0.5, 384000.5, (double)NAN, (double)INFINITY})
        EXPECT_FALSE(rateUsable(fs)) << fs;
}

// H(e^jw) of the viewer's coefficients for a line, w = 2 pi f / fs.
std::complex<LD> transfer(Section s, LD f, LD fs)
{
    Coeffs a = poleCoefficients(s.poleHz, s.poleRadius);
    Coeffs b = zeroCoefficients(s.zeroHz, s.zeroRadius);
    LD w = 2 * kPiL * f / fs;
    std::complex<LD> z1 = std::polar((LD)1, -w), z2 = z1 * z1;
    return ((LD)1 + (LD)b.c1 * z1 + (LD)b.c2 * z2) / ((LD)1 - (LD)a.c1 * z1 - (LD)a.c2 * z2);
}

TEST(Rate, ResponseAndGroupDelayAtTheRate)
{
    // One line, 700 0.99 4500 0.9 at 44100 Hz, is read at each rate: at
    // 48000 Hz its resonance is at 700 * 48000 / 44100 Hz.
    Section s = {700, 0.99f, 4500, 0.9f};
    SectionCoefficients c = sectionCoefficients(s);
    for (double fs : kRates) {
        for (double f : {0.0, 100.0, 760.0, 0.2 * fs, 0.49 * fs, fs / 2}) {
            std::complex<LD> h = transfer(s, f, fs);
            EXPECT_NEAR((double)(20 * log10l(std::abs(h))), sectionResponseAt(c, f, fs).db, 1e-9) << f << " at " << fs;
            EXPECT_NEAR((double)(std::arg(h) * 180 / kPiL), sectionResponseAt(c, f, fs).phaseDeg, 1e-7)
                << f << " at " << fs;
            // -d arg H / dw by a central difference, in samples.
            LD df = fs * 1e-7L;
            if (f > df && f < fs / 2 - df) {
                LD dphi = std::arg(transfer(s, f + df, fs) / transfer(s, f - df, fs));
                LD dw = 2 * kPiL * 2 * df / fs;
                EXPECT_NEAR((double)(-dphi / dw), sectionGroupDelayAt(c, f, fs), 1e-4) << f << " at " << fs;
            }
        }
        Peak p = sectionPeakAt(c, fs);
        EXPECT_NEAR(hzAtRate(sectionPeak(c).hz, fs), p.hz, 1e-9 * fs);
        EXPECT_GT(p.hz, 0.9 * 700 * fs / 44100) << fs;
        EXPECT_LT(p.hz, 1.1 * 700 * fs / 44100) << fs;
        EXPECT_NEAR(poleBandwidthHz(c) * fs / 44100, poleBandwidthAt(c, fs), 1e-9 * fs);
    }
}

// The bounds a refusal names are the rate's: fs / 2, and the corner of the
// DC blocker in Hz at the rate.
TEST(Rate, RefusalsNameTheBoundAtTheRate)
{
    struct {
        DesignType type;
        double f0, fs;
        const char *reason;
    } cases[] = {
        {DESIGN_LOWPASS, 24000, 48000, "f0 must lie between 0 and 24000 Hz, both excluded; 24000 Hz does not."},
        {DESIGN_NOTCH, 4000, 8000, "between 0 and 4000 Hz"},
        {DESIGN_PEAK, 30000, 44100, "between 0 and 22050 Hz"},
        {DESIGN_DCBLOCK, 20000, 96000, "at most 13260.2 Hz"},
        {DESIGN_LOWPASS, 1000, 0, "The sample rate must be a number from 1 to 384000 Hz; 0 Hz is not."},
        {DESIGN_LOWPASS, 1000, 400000, "from 1 to 384000 Hz; 400000 Hz is not"},
    };
    for (auto &c : cases) {
        DesignRequest r = defaultDesignRequest(c.type, c.f0);
        r.fs = c.fs;
        Design d = makeDesign(r);
        EXPECT_FALSE(d.ok) << c.f0 << " at " << c.fs;
        EXPECT_NE(std::string::npos, std::string(d.reason).find(c.reason)) << d.reason;
    }
    // Below the bound the design holds at every rate.
    DesignRequest r = defaultDesignRequest(DESIGN_LOWPASS, 23000);
    r.fs = 48000;
    EXPECT_TRUE(makeDesign(r).ok) << makeDesign(r).reason;
}

// Near fs / 2 the rounding onto the circle is found at the rate, with the
// bound at the rate.
TEST(Rate, RoundingBoundsAreAtTheRate)
{
    for (double fs : {8000.0, 48000.0, 96000.0}) {
        DesignRequest r = defaultDesignRequest(DESIGN_LOWPASS, fs / 2 * (1 - 1e-9));
        r.fs = fs;
        Design d = makeDesign(r);
        ASSERT_FALSE(d.ok) << fs;
        const char *at = strstr(d.reason, "f0 must be at most ");
        ASSERT_NE(nullptr, at) << d.reason;
        double bound = strtod(at + strlen("f0 must be at most "), nullptr);
        EXPECT_LT(bound, fs / 2) << d.reason;
        EXPECT_GT(bound, fs / 2 * 0.999) << d.reason;
        r.f0 = bound;
        EXPECT_TRUE(makeDesign(r).ok) << "the bound named holds: " << bound << " at " << fs;
    }
}

}  // namespace
