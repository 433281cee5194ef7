// The slider scales both ways, the tidy values a slider sends, and the
// response plot's axes, against formulas worked out by hand.
#include "scales.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include <cmath>

namespace {

TEST(FrequencyScale, EndsAndMiddle)
{
    EXPECT_DOUBLE_EQ(1, freqFromPosition(0));
    EXPECT_DOUBLE_EQ(22050, freqFromPosition(1));
    // Log scale: the middle is the geometric mean of the ends.
    EXPECT_NEAR(sqrt(22050.0), freqFromPosition(0.5), 1e-9);
    EXPECT_DOUBLE_EQ(1, freqFromPosition(-3));
    EXPECT_DOUBLE_EQ(22050, freqFromPosition(7));
}

TEST(FrequencyScale, BackToPosition)
{
    EXPECT_EQ(0, positionFromFreq(0));  // typed 0 Hz: the knob rests at the left end
    EXPECT_EQ(0, positionFromFreq(0.5));
    EXPECT_EQ(0, positionFromFreq(NAN));
    EXPECT_DOUBLE_EQ(1, positionFromFreq(22050));
    EXPECT_DOUBLE_EQ(1, positionFromFreq(1e6));
    for (int i = 0; i <= 1000; i++) {
        double p = i / 1000.0;
        EXPECT_NEAR(p, positionFromFreq(freqFromPosition(p)), 1e-12) << p;
    }
}

struct RadiusStop {
    double position, radius;
};

// The stops a user reaches for, where the slider puts them.
const RadiusStop kRadiusStops[] = {
    {0, 0}, {0.15, 0.45}, {0.3, 0.9}, {0.45, 0.99}, {0.6, 0.999}, {0.75, 0.9999}, {0.77, 1}, {0.86, 1.001},
    {0.93, 1.01}, {1, 1.1},
};

TEST(RadiusScale, StopsBothWays)
{
    for (const RadiusStop &s : kRadiusStops) {
        EXPECT_NEAR(s.radius, radiusFromPosition(s.position), 1e-12) << s.position;
        EXPECT_NEAR(s.position, positionFromRadius(s.radius), 1e-12) << s.radius;
    }
    EXPECT_EQ(0, positionFromRadius(-0.5));
    EXPECT_EQ(1, positionFromRadius(5));
}

TEST(RadiusScale, IncreasingAndContinuousEverywhere)
{
    double previous = radiusFromPosition(0);
    for (int i = 1; i <= 100000; i++) {
        double p = i / 100000.0;
        double r = radiusFromPosition(p);
        // No jump at the joins: a hundred-thousandth of travel moves little.
        ASSERT_LT(r - previous, 1e-4) << p;
        if (r == 1) {
            // The detent: flat, and 1 shows in its middle.
            ASSERT_NEAR(0.77, p, 0.005 + 1e-9);
            ASSERT_GE(r, previous) << p;
            EXPECT_DOUBLE_EQ(0.77, positionFromRadius(r));
        } else {
            ASSERT_GT(r, previous) << p;
            ASSERT_NEAR(p, positionFromRadius(r), 1e-9) << r;
        }
        previous = r;
    }
}

TEST(RadiusScale, OneIsADetentAFewStepsWide)
{
    // Every slider step from 0.765 to 0.775 gives exactly 1, the steps
    // outside it not.
    const double step = 1.0 / 400;
    int onOne = 0;
    for (int i = 0; i <= 400; i++) {
        double r = radiusFromPosition(i * step);
        onOne += r == 1;
        if (r == 1) {
            EXPECT_NEAR(0.77, i * step, 2 * step + 1e-12) << i;
        }
    }
    EXPECT_EQ(5, onOne);
    EXPECT_LT(radiusFromPosition(0.77 - 3 * step), 1);
    EXPECT_GT(radiusFromPosition(0.77 + 3 * step), 1);
}

TEST(RadiusScale, FineNearOne)
{
    // The last hundredth below 1 takes up a good part of the travel, and
    // one slider step moves the radius by under 4 % of 1 - r.
    EXPECT_GT(positionFromRadius(0.9999) - positionFromRadius(0.99), 0.25);
    const double step = 1.0 / 400;
    for (double r : {0.99, 0.999}) {
        double p = positionFromRadius(r);
        EXPECT_LT((radiusFromPosition(p + step) - r) / (1 - r), 0.04) << r;
    }
    // From 0.9999 on, the steps are even, six of them to the detent at 1.
    EXPECT_NEAR(1 - 0.9999, 6 * (radiusFromPosition(positionFromRadius(0.9999) + step) - 0.9999), 1e-12);
}

struct TidyCase {
    double in, out;
};

TEST(Tidy, FourFiguresOfAFrequency)
{
    const TidyCase cases[] = {{1, 1}, {1234.56, 1235}, {22050, 22050}, {148.4924, 148.5}, {3.14159, 3.142}};
    for (const TidyCase &c : cases)
        EXPECT_DOUBLE_EQ(c.out, tidyFreq(c.in)) << c.in;
}

TEST(Tidy, RadiusNearOneKeepsItsDistance)
{
    const TidyCase cases[] = {{0.123456, 0.123}, {0.95123, 0.9512}, {0.992341, 0.99234}, {0.9999123, 0.999912},
                              {1.00002, 1.00002}, {1.0123456, 1.0123}, {1, 1}, {1.1, 1.1}};
    for (const TidyCase &c : cases)
        EXPECT_NEAR(c.out, tidyRadius(c.in), 1e-12) << c.in;
}

TEST(Tidy, EveryStepKeepsTheKnobWhereItWas)
{
    // What a slider sends, shown back on the slider, lands within a step.
    const double step = 1.0 / 400;
    for (int i = 0; i <= 400; i++) {
        double p = i * step;
        EXPECT_NEAR(p, positionFromFreq(tidyFreq(freqFromPosition(p))), step / 2) << p;
        // Within the detent at 1 the knob goes to its middle.
        double r = radiusFromPosition(p);
        EXPECT_NEAR(r == 1 ? 0.77 : p, positionFromRadius(tidyRadius(r)), step / 2) << p;
    }
}

TEST(FreqAxis, LogAndLinear)
{
    FreqAxis log = freqAxis(AXIS_LOG), lin = freqAxis(AXIS_LINEAR);
    EXPECT_DOUBLE_EQ(0, freqFraction(log, 20));
    EXPECT_DOUBLE_EQ(1, freqFraction(log, 22050));
    EXPECT_NEAR(0.5, freqFraction(log, sqrt(20 * 22050.0)), 1e-12);
    EXPECT_EQ(-1, freqFraction(log, 0));
    EXPECT_LT(freqFraction(log, 10), 0);
    EXPECT_DOUBLE_EQ(0, freqFraction(lin, 0));
    EXPECT_DOUBLE_EQ(0.5, freqFraction(lin, 11025));
    for (double f : {0.1, 0.37, 0.9})
        for (FreqAxis a : {log, lin})
            EXPECT_NEAR(f, freqFraction(a, freqAtFraction(a, f)), 1e-12);
}

TEST(DbAxis, TopFollowsThePeak)
{
    const TidyCase cases[] = {{41.5, 50}, {28.5, 40}, {27.9, 30}, {0, 10}, {-12, -10}, {-8.5, 0}};
    for (const TidyCase &c : cases) {
        DbAxis a = dbAxis(c.in);
        EXPECT_DOUBLE_EQ(c.out, a.top) << c.in;
        EXPECT_DOUBLE_EQ(80, a.top - a.bottom) << c.in;
    }
    // A pole on the circle: labels stay printable.
    EXPECT_DOUBLE_EQ(410, dbAxis(HUGE_VAL).top);
    EXPECT_DOUBLE_EQ(10, dbAxis(NAN).top);
}

TEST(DbAxis, FloorAndCeiling)
{
    DbAxis a = dbAxis(41.5);  // -30 .. 50
    EXPECT_DOUBLE_EQ(0, dbFraction(a, -HUGE_VAL));
    EXPECT_DOUBLE_EQ(0, dbFraction(a, NAN));
    EXPECT_DOUBLE_EQ(0, dbFraction(a, -200));
    EXPECT_DOUBLE_EQ(1, dbFraction(a, 80));
    EXPECT_DOUBLE_EQ(0.5, dbFraction(a, 10));
}

TEST(Ticks, LogAxisLabelsOneTwoFive)
{
    Tick t[kMaxTicks];
    int n = freqTicks(freqAxis(AXIS_LOG), t);
    std::vector<double> labelled, all;
    for (int i = 0; i < n; i++) {
        all.push_back(t[i].value);
        if (t[i].labelled)
            labelled.push_back(t[i].value);
    }
    EXPECT_EQ((std::vector<double>{20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}), labelled);
    EXPECT_EQ(20, all.front());
    EXPECT_EQ(20000, all.back());
    EXPECT_EQ(8 + 9 + 9 + 2, n);  // 20..90, 100..900, 1k..9k, 10k and 20k
}

TEST(Ticks, LinearAxisEveryFiveKilohertz)
{
    Tick t[kMaxTicks];
    int n = freqTicks(freqAxis(AXIS_LINEAR), t);
    ASSERT_EQ(23, n);  // 0 .. 22 kHz
    for (int i = 0; i < n; i++) {
        EXPECT_DOUBLE_EQ(i * 1000.0, t[i].value);
        EXPECT_EQ(i % 5 == 0, t[i].labelled) << i;
    }
}

TEST(Ticks, DbEveryTenLabelledEveryTwenty)
{
    Tick t[kMaxTicks];
    int n = dbTicks(dbAxis(41.5), t);  // -30 .. 50
    ASSERT_EQ(9, n);
    EXPECT_DOUBLE_EQ(-30, t[0].value);
    EXPECT_DOUBLE_EQ(50, t[8].value);
    EXPECT_FALSE(t[0].labelled);
    EXPECT_TRUE(t[1].labelled);  // -20
}

// The automatic range for curves a person meets, checked for what matters:
// the curve lies inside, with room, on tidy ticks, and a zero on the circle
// floors it kDbSpan below the top instead of stretching it without end.
TEST(AutoDbAxis, Table)
{
    struct {
        const char *what;
        double lowest, highest;
        int minusInf;
        double top, bottom;
    } cases[] = {
        {"a resonance with zeros on the circle", -60, 41.5, 1, 50, -40},
        {"a gentle +9 dB peak", 0, 9, 0, 10, -1},
        {"a +1 dB bump", 0, 1, 0, 1.1, -0.1},
        {"a flat line", 0, 0, 0, 0.6, -0.6},
        {"a deep notch off the circle", -100, 0, 0, 10, -110},
        {"a high resonance at 1000 0.99999 0 0", -12.3, 94.4, 0, 100, -25},
        {"a low-pass with its gain", -300, 0.2, 1, 10, -80},
        {"nothing finite but -inf", NAN, NAN, 1, 10, -80},
        {"a span past the most", -900, 300, 0, 350, -150},
    };
    for (const auto &c : cases) {
        DbAxis a = autoDbAxis(c.lowest, c.highest, c.minusInf);
        EXPECT_NEAR(c.top, a.top, 1e-9) << c.what;
        EXPECT_NEAR(c.bottom, a.bottom, 1e-9) << c.what;
        if (std::isfinite(c.highest)) {
            EXPECT_GT(a.top, c.highest) << c.what << ": the curve touches the top";
        }
        if (!c.minusInf && a.top - a.bottom < kMaxDbSpan) {
            EXPECT_LT(a.bottom, c.lowest) << c.what << ": the curve touches the bottom";
        }
        // A few labels, whatever the span.
        Tick t[kMaxTicks];
        int n = dbTicks(a, t), labelled = 0;
        for (int i = 0; i < n; i++)
            labelled += t[i].labelled;
        EXPECT_GE(labelled, 3) << c.what;
        EXPECT_LE(labelled, 6) << c.what;
    }
}

TEST(AutoDbAxis, WheelAndDrag)
{
    DbAxis a = {50, -30};
    DbAxis in = zoomDbAxis(a, 10, 0.5);
    EXPECT_DOUBLE_EQ(30, in.top);
    EXPECT_DOUBLE_EQ(-10, in.bottom);
    // The point under the pointer stays where it is.
    DbAxis out = zoomDbAxis(a, -30, 2);
    EXPECT_DOUBLE_EQ(-30, out.bottom);
    EXPECT_DOUBLE_EQ(130, out.top);
    DbAxis tiny = zoomDbAxis({1, 0}, 0.5, 0.01);
    EXPECT_NEAR(kMinDbSpan, tiny.top - tiny.bottom, 1e-12);
    EXPECT_NEAR(0.5, (tiny.top + tiny.bottom) / 2, 1e-12);
    DbAxis huge = zoomDbAxis({300, -90}, 0, 10);
    EXPECT_NEAR(kMaxDbSpan, huge.top - huge.bottom, 1e-9);
    DbAxis moved = panDbAxis(a, -12.5);
    EXPECT_DOUBLE_EQ(37.5, moved.top);
    EXPECT_DOUBLE_EQ(-42.5, moved.bottom);
}

TEST(Ticks, DbStepsForAnySpan)
{
    struct {
        DbAxis axis;
        double step;
        double first;
    } rows[] = {{{10, -0.5}, 5, 0}, {{1.1, -0.1}, 0.5, 0}, {{100, -20}, 50, -20}, {{0.6, -0.6}, 0.5, -0.5}};
    for (const auto &r : rows) {
        Tick t[kMaxTicks];
        int n = dbTicks(r.axis, t);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; i++) {
            EXPECT_GE(t[i].value, r.axis.bottom - 1e-9);
            EXPECT_LE(t[i].value, r.axis.top + 1e-9);
            EXPECT_NEAR(0, remainder(t[i].value, r.step / 2), 1e-9);
            EXPECT_EQ(fabs(remainder(t[i].value, r.step)) < 1e-9, t[i].labelled != 0) << t[i].value;
        }
    }
    char buf[16];
    formatDbTick(-1e-15, buf, sizeof buf);
    EXPECT_STREQ("0", buf);
    formatDbTick(2.5, buf, sizeof buf);
    EXPECT_STREQ("2.5", buf);
}

TEST(FreqAxisShowing, ReachesBelowTwentyHertzForWhatLiesThere)
{
    struct {
        double hz;
        double lo;
    } cases[] = {{19.66, 10}, {20, 10}, {24, 10}, {26, 20}, {1000, 20}, {5, 2}, {1, 0.5}, {0.001, kLowestAxisHz},
                 {0, 20}, {-1, 20}};
    for (const auto &c : cases) {
        FreqAxis a = freqAxisShowing(AXIS_LOG, &c.hz, 1);
        EXPECT_DOUBLE_EQ(c.lo, a.lo) << c.hz;
        EXPECT_DOUBLE_EQ(kNyquistHz, a.hi);
        if (c.hz > kLowestAxisHz) {
            EXPECT_GT(freqFraction(a, c.hz), 0.03) << c.hz << " sits on the frame";
        }
        EXPECT_DOUBLE_EQ(0, freqAxisShowing(AXIS_LINEAR, &c.hz, 1).lo);
    }
    // Ticks and labels from the new end.
    double hz = 5;
    FreqAxis a = freqAxisShowing(AXIS_LOG, &hz, 1);
    Tick t[kMaxTicks];
    int n = freqTicks(a, t);
    EXPECT_EQ(2, t[0].value);
    EXPECT_TRUE(t[0].labelled);
    EXPECT_EQ(20000, t[n - 1].value);
}

// Labels 20 pixels wide: where 50, 100 and 200 crowd, the decade's 100
// keeps its label and its neighbours give theirs up; spread out, all stay;
// never two within the gap of each other.
TEST(Ticks, LabelsThatWouldOverlapGiveWay)
{
    const double w[] = {20, 20, 20, 20, 20};
    const int major[] = {0, 0, 1, 0, 0};
    int keep[5];
    const double crowded[] = {0, 30, 45, 60, 100};
    fitTickLabels(crowded, w, major, 5, 4, keep);
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1}), std::vector<int>(keep, keep + 5));
    const double spread[] = {0, 30, 60, 90, 120};
    fitTickLabels(spread, w, major, 5, 4, keep);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1}), std::vector<int>(keep, keep + 5));
    const double tight[] = {0, 10, 20, 30, 40};
    fitTickLabels(tight, w, major, 5, 4, keep);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0}), std::vector<int>(keep, keep + 5));
}

TEST(Ticks, HzLabels)
{
    const std::pair<double, const char *> cases[] = {{20, "20"}, {500, "500"}, {1000, "1k"}, {2500, "2.5k"},
                                                     {20000, "20k"}};
    for (const auto &c : cases) {
        char buf[16];
        formatHz(c.first, buf, sizeof buf);
        EXPECT_STREQ(c.second, buf);
    }
}

// The axis holds the range in whole steps of 1, 2 or 5 times a power of
// ten, a handful of ticks, never less than a sample tall.
TEST(DelayAxis, HoldsTheRangeInNiceSteps)
{
    const struct {
        double lo, hi;
        double bottom, top, step;
    } cases[] = {
        {0.5, 1.5, 0.4, 1.6, 0.2},
        {0, 1000, 0, 1000, 200},
        {-37, 120, -40, 120, 20},
        {3, 3, 3, 4, 0.2},
        {0.99, 1.01, 0.8, 1.8, 0.2},
        {NAN, 2, 0, 1, 0.2},
        {INFINITY, -INFINITY, 0, 1, 0.2},
        {-1e12, 1e12, -1e9, 1e9, 5e8},
    };
    for (auto &c : cases) {
        DelayAxis a = delayAxis(c.lo, c.hi);
        EXPECT_NEAR(c.bottom, a.bottom, 1e-9 * c.step) << c.lo << " " << c.hi;
        EXPECT_NEAR(c.top, a.top, 1e-9 * c.step) << c.lo << " " << c.hi;
        EXPECT_NEAR(c.step, a.step, 1e-12 * c.step) << c.lo << " " << c.hi;
        Tick t[kMaxTicks];
        int n = delayTicks(a, t);
        EXPECT_GE(n, 4) << c.lo;
        EXPECT_LE(n, 11) << c.lo;
        EXPECT_NEAR(a.bottom, t[0].value, 1e-9 * a.step);
        EXPECT_NEAR(a.top, t[n - 1].value, 1e-9 * a.step);
        EXPECT_DOUBLE_EQ(0, delayFraction(a, a.bottom - 1));
        EXPECT_DOUBLE_EQ(1, delayFraction(a, a.top + 1));
    }
}

// In ms: ticks on tidy ms values (no 1.13, 0.907, 0.454), the range held,
// never less than a sample tall; the same axis in samples spans it alike.
TEST(DelayAxis, InMillisecondsOnTidyValues)
{
    const struct {
        double lo, hi;  // samples
    } cases[] = {
        {0, 50},     // 0 .. 1.13 ms
        {-20, 40},   // -0.454 .. 0.907 ms
        {3, 3},      // a sample is 0.0227 ms
        {0, 44100},
        {-1e12, 1e12},
    };
    for (auto &c : cases) {
        DelayAxis a = delayAxisMs(c.lo, c.hi, 44100);
        // A step of 1, 2 or 5 times a power of ten, every tick a whole
        // number of them.
        double mantissa = a.step / pow(10, floor(log10(a.step) + 1e-9));
        EXPECT_TRUE(fabs(mantissa - 1) < 1e-9 || fabs(mantissa - 2) < 1e-9 || fabs(mantissa - 5) < 1e-9)
            << a.step;
        EXPECT_LE(a.bottom, std::max(c.lo / 44.1, -1e9 / 44.1) + 1e-9);
        EXPECT_GE(a.top, std::min(c.hi / 44.1, 1e9 / 44.1) - 1e-9);
        EXPECT_GE(a.top - a.bottom, 1 / 44.1 * (1 - 1e-9));
        Tick t[kMaxTicks];
        int n = delayTicks(a, t);
        EXPECT_GE(n, 4) << c.lo;
        EXPECT_LE(n, 11) << c.lo;
        for (int i = 0; i < n; i++) {
            double units = t[i].value / a.step;
            EXPECT_NEAR(units, round(units), 1e-6) << t[i].value;
        }
        DelayAxis s = delayAxisInSamples(a, 44100);
        EXPECT_NEAR(0.5, delayFraction(s, (a.bottom + a.top) / 2 * 44.1), 1e-9);
    }
    // The figures of the old inside labels are gone: 50 samples' axis is in
    // tenths of a ms.
    DelayAxis a = delayAxisMs(0, 50, 44100);
    EXPECT_NEAR(0.2, a.step, 1e-12);
}

}  // namespace
