// The response and group delay of a cascade against the product of its
// sections evaluated directly in long double, and the line's own analysis
// for a cascade of one; the viewer's line of each kind of section.
#include "cascade_response.h"

#include "analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

typedef std::complex<long double> Complex;

static Complex directResponse(const Cascade &c, long double hz)
{
    long double w = 2 * 3.14159265358979323846264338327950288L * hz / c.fs;
    Complex z1 = std::polar(1.0L, -w), z2 = z1 * z1, h = c.gain;
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        h *= ((long double)s.b[0] + (long double)s.b[1] * z1 + (long double)s.b[2] * z2) /
             (1.0L + (long double)s.a[1] * z1 + (long double)s.a[2] * z2);
    }
    return h;
}

// A low-pass band of three: a pair near z = 1, a first-order part, and a
// scaled section with its zeros on the circle.
static Cascade threeSections()
{
    Cascade c = {};
    c.count = 3;
    c.fs = 48000;
    c.gain = -0.003;
    c.sections[0] = {{1, 2, 1}, {1, -1.9990, 0.99905}};
    c.sections[1] = {{1, 1, 0}, {1, -0.75, 0}};
    c.sections[2] = {{0.5, -0.8, 0.5}, {1, -1.2, 0.72}};
    return c;
}

TEST(CascadeResponse, IsTheProductOfItsSections)
{
    Cascade c = threeSections();
    for (double hz : {0.0, 1.0, 10.0, 150.0, 1000.0, 5000.0, 12345.0, 23999.0}) {
        Complex h = directResponse(c, hz);
        CascadeResponse r = cascadeResponse(c, hz);
        EXPECT_NEAR(r.db, (double)(20 * log10l(std::abs(h))), 1e-9) << hz;
        double want = (double)(std::arg(h) * 180 / 3.14159265358979323846264338327950288L);
        double diff = fmod(r.phaseDeg - want + 540, 360) - 180;
        EXPECT_NEAR(diff, 0, 1e-8) << hz;
    }
    // The section's zeros on the circle: b = 0.5 (1 - 1.6 z^-1 + z^-2) at cos w = 0.8.
    double notch = acos(0.8) / (2 * M_PI) * 48000;
    EXPECT_LT(cascadeResponse(c, notch).db, -150);
    EXPECT_EQ(cascadeResponse(c, 24000).db, -INFINITY);
}

TEST(CascadeResponse, GroupDelayIsTheSumAndTheSlopeOfThePhase)
{
    Cascade c = threeSections();
    for (double hz : {0.5, 20.0, 300.0, 2000.0, 9000.0, 20000.0}) {
        long double d = 1e-4L, w = 2 * 3.14159265358979323846264338327950288L / c.fs;
        long double slope = -(std::arg(directResponse(c, hz + d) / directResponse(c, hz - d))) / (2 * d * w);
        EXPECT_NEAR(cascadeGroupDelay(c, hz), (double)slope, 1e-5 * fabs((double)slope) + 1e-6) << hz;
        double sum = 0;
        for (int i = 0; i < c.count; i++)
            sum += cascadeSectionGroupDelay(c.sections[i], c.fs, hz);
        EXPECT_EQ(cascadeGroupDelay(c, hz), sum);
    }
}

TEST(CascadeResponse, ACascadeOfOneLineIsTheLine)
{
    Section lines[] = {{700, 0.99f, 4500, 0.9f}, {1000, 0.98f, -1, -1}, {20, 0.9999f, 0, 1}, {3000, 0.5f, 0, 0}};
    for (Section s : lines) {
        Cascade c = cascadeOfLine(s, 1);
        SectionCoefficients k = sectionCoefficients(s);
        for (double hz : {0.0, 15.0, 700.0, 4000.0, 22050.0}) {
            ResponsePoint p = sectionResponse(k, hz);
            CascadeResponse r = cascadeResponse(c, hz);
            if (std::isinf(p.db))
                EXPECT_EQ(r.db, p.db);
            else
                EXPECT_NEAR(r.db, p.db, 1e-9 * (1 + fabs(p.db)));
            double want = sectionGroupDelay(k, hz);
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(cascadeGroupDelay(c, hz)));
            else
                EXPECT_NEAR(cascadeGroupDelay(c, hz), want, 1e-6);
        }
        Section back;
        char why[200];
        ASSERT_TRUE(cascadeSectionLine(c.sections[0], &back, why, sizeof why)) << why;
        EXPECT_FLOAT_EQ(back.poleRadius, s.poleRadius);
        // A pair near z = 1 in float coefficients holds its angle to a few parts in 1e3.
        EXPECT_NEAR(back.poleHz, s.poleHz, 2e-3 * s.poleHz + 1e-3);
        EXPECT_FLOAT_EQ(back.zeroRadius, s.zeroRadius);
        EXPECT_NEAR(back.zeroHz, s.zeroHz, 1e-3 * fabs(s.zeroHz) + 1e-3);
    }
}

TEST(CascadeResponse, TheViewerCannotShowTwoDifferentRealRoots)
{
    Section line;
    char why[200];
    CascadeSection firstOrder = {{1, 1, 0}, {1, -0.75, 0}};
    EXPECT_FALSE(cascadeSectionLine(firstOrder, &line, why, sizeof why));
    EXPECT_NE(strstr(why, "draws pole and zero pairs"), nullptr) << why;
    CascadeSection doubleReal = {{1, 2, 1}, {1, -1.8, 0.81}};
    ASSERT_TRUE(cascadeSectionLine(doubleReal, &line, why, sizeof why)) << why;
    EXPECT_EQ(line.poleHz, 0);
    EXPECT_FLOAT_EQ(line.poleRadius, 0.9f);
    EXPECT_FLOAT_EQ(line.zeroHz, 22050);
    CascadeSection fixed = {{2, 0, -2}, {1, 0, -0.25}};
    ASSERT_FALSE(cascadeSectionLine(fixed, &line, why, sizeof why));  // poles 0.5 and -0.5
    fixed.a[2] = 0.25;
    ASSERT_TRUE(cascadeSectionLine(fixed, &line, why, sizeof why)) << why;
    EXPECT_EQ(line.zeroHz, -1);
    EXPECT_EQ(line.zeroRadius, -1);
}

TEST(CascadeResponse, PeakFindsANarrowResonance)
{
    Cascade c = {};
    c.count = 2;
    c.fs = 96000;
    c.gain = 1;
    double r = 0.99999, t = 2 * M_PI * 1234.5 / 96000;
    c.sections[0] = {{1, 0, 0}, {1, -2 * r * cos(t), r * r}};
    c.sections[1] = {{1, 1, 0}, {1, -0.5, 0}};
    CascadePeak p = cascadePartPeak(c, 0, 2, 1);
    // Against a dense long-double scan around the pole.
    long double best = -1e300L;
    for (int i = -20000; i <= 20000; i++) {
        long double hz = 1234.5L + i * 1e-4L;
        best = std::max(best, 20 * log10l(std::abs(directResponse(c, hz))));
    }
    EXPECT_NEAR(p.db, (double)best, 1e-6);
    EXPECT_NEAR(p.hz, 1234.5, 0.1);
}
