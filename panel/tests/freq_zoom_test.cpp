// The frequency axis zoomed and panned: the point under the pointer stays,
// the whole range comes back exactly, the ends and the narrowest hold, and
// a zoomed axis is labelled in steps fine enough to read.
#include "freq_zoom.h"
#include "scales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const FreqAxis kLog = {AXIS_LOG, 20, 22050, 44100}, kLinear = {AXIS_LINEAR, 0, 22050, 44100};

TEST(FreqZoom, ThePointUnderThePointerStays)
{
    for (FreqAxis whole : {kLog, kLinear})
        for (double about : {30.0, 60.0, 1000.0, 15000.0}) {
            FreqAxis a = whole;
            for (int i = 0; i < 6; i++) {
                double f = freqFraction(a, about);
                a = zoomFreqAxis(a, whole, about, 0.5);
                EXPECT_NEAR(f, freqFraction(a, about), 1e-9) << about;
                EXPECT_GE(a.lo, whole.lo);
                EXPECT_LE(a.hi, whole.hi);
            }
        }
    // Halving a log axis's width halves its octaves: 20..22050 about its
    // geometric middle becomes a quarter to three quarters of it.
    double middle = sqrt(20 * 22050.0);
    FreqAxis half = zoomFreqAxis(kLog, kLog, middle, 0.5);
    EXPECT_NEAR(freqAtFraction(kLog, 0.25), half.lo, 1e-9);
    EXPECT_NEAR(freqAtFraction(kLog, 0.75), half.hi, 1e-9);
}

TEST(FreqZoom, SixtyHertzNotchFillsThePlot)
{
    // A notch of Q 30 at 60 Hz is 2 Hz wide at -3 dB: a few turns of the
    // wheel give an axis a few times that.
    FreqAxis a = kLog;
    int turns = 0;
    while (a.hi - a.lo > 10 && turns < 100) {
        a = zoomFreqAxis(a, kLog, 60, 0.8);
        turns++;
    }
    EXPECT_LT(turns, 40);
    EXPECT_LT(a.lo, 59);
    EXPECT_GT(a.hi, 61);
    Tick t[kMaxTicks];
    int n = freqTicks(a, t), labelled = 0;
    for (int i = 0; i < n; i++)
        labelled += t[i].labelled;
    EXPECT_GE(labelled, 3);
    EXPECT_LE(labelled, 11);
}

TEST(FreqZoom, OutToTheWholeAndBackExactly)
{
    for (FreqAxis whole : {kLog, kLinear, FreqAxis{AXIS_LOG, 0.5, 24000, 48000}}) {
        FreqAxis a = zoomFreqAxis(whole, whole, 500, 0.01);
        EXPECT_FALSE(freqAxisIsWhole(a, whole));
        for (int i = 0; i < 40; i++)
            a = zoomFreqAxis(a, whole, 500, 1.25);
        EXPECT_EQ(whole.lo, a.lo);
        EXPECT_EQ(whole.hi, a.hi);
        EXPECT_TRUE(freqAxisIsWhole(a, whole));
        // Wider than the whole at once, about any point.
        a = zoomFreqAxis(zoomFreqAxis(whole, whole, 100, 0.1), whole, 21000, 1e6);
        EXPECT_EQ(whole.lo, a.lo);
        EXPECT_EQ(whole.hi, a.hi);
    }
}

TEST(FreqZoom, StopsAtTheNarrowest)
{
    for (FreqAxis whole : {kLog, kLinear})
        for (double about : {0.0, 20.0, 60.0, 22050.0}) {
            FreqAxis a = whole;
            for (int i = 0; i < 200; i++)
                a = zoomFreqAxis(a, whole, about, 0.5);
            double width = whole.kind == AXIS_LOG ? a.hi / a.lo : a.hi - a.lo;
            double narrowest = whole.kind == AXIS_LOG ? kMinFreqRatio
                                                      : std::max(kMinLinearSpanHz, a.hi * (kMinFreqRatio - 1));
            EXPECT_NEAR(narrowest, width, 1e-9) << about;
            EXPECT_GE(a.lo, whole.lo);
            EXPECT_LE(a.hi, whole.hi);
            // Each labelled tick of the narrowest axis reads as its own value.
            Tick t[kMaxTicks];
            int n = freqTicks(a, t);
            std::vector<std::string> labels;
            for (int i = 0; i < n; i++)
                if (t[i].labelled) {
                    char buf[32];
                    formatHz(t[i].value, buf, sizeof buf);
                    labels.push_back(buf);
                    EXPECT_NEAR(t[i].value, atof(buf) * (strchr(buf, 'k') ? 1000 : 1), 1e-9 * t[i].value + 1e-12)
                        << buf;
                }
            EXPECT_GE(labels.size(), 3u) << about;
        }
}

TEST(FreqZoom, PanKeepsTheWidthAndStopsAtTheEnds)
{
    FreqAxis a = {AXIS_LOG, 100, 400, 44100};
    FreqAxis right = panFreqAxis(a, kLog, 0.5);  // half its width: one octave up
    EXPECT_NEAR(200, right.lo, 1e-9);
    EXPECT_NEAR(800, right.hi, 1e-9);
    FreqAxis far = panFreqAxis(a, kLog, 1000);
    EXPECT_EQ(22050, far.hi);
    EXPECT_NEAR(22050 / 4.0, far.lo, 1e-9);
    FreqAxis back = panFreqAxis(a, kLog, -1000);
    EXPECT_EQ(20, back.lo);
    EXPECT_NEAR(80, back.hi, 1e-9);

    FreqAxis lin = panFreqAxis({AXIS_LINEAR, 1000, 2000, 44100}, kLinear, -0.25);
    EXPECT_NEAR(750, lin.lo, 1e-9);
    EXPECT_NEAR(1750, lin.hi, 1e-9);
    EXPECT_EQ(0, panFreqAxis(lin, kLinear, -5).lo);
    // The whole axis does not move.
    EXPECT_EQ(20, panFreqAxis(kLog, kLog, 0.3).lo);
}

TEST(FreqZoom, AZoomKeptOnAWholeThatChanged)
{
    // The section moves low and the axis reaches down to 5 Hz: a zoom at
    // 50..70 Hz stays as it was.
    FreqAxis lower = {AXIS_LOG, 5, 22050, 44100};
    FreqAxis z = {AXIS_LOG, 50, 70, 44100};
    FreqAxis kept = keepFreqAxisWithin(z, lower);
    EXPECT_EQ(50, kept.lo);
    EXPECT_EQ(70, kept.hi);
    // The rate drops to 8000 Hz: a zoom at 5..6 kHz moves inside 4 kHz.
    FreqAxis moved = keepFreqAxisWithin({AXIS_LINEAR, 5000, 6000, 44100}, {AXIS_LINEAR, 0, 4000, 44100});
    EXPECT_EQ(4000, moved.hi);
    EXPECT_NEAR(3000, moved.lo, 1e-9);
    // Another kind of axis: the whole.
    FreqAxis other = keepFreqAxisWithin({AXIS_LINEAR, 100, 200, 44100}, kLog);
    EXPECT_EQ(20, other.lo);
}

TEST(Ticks, ZoomedAxesLabelledInSteps)
{
    struct Case {
        FreqAxis axis;
        std::vector<double> labelled;
        double minorStep;
    } cases[] = {
        {{AXIS_LOG, 55, 65, 44100}, {56, 58, 60, 62, 64}, 0.5},
        {{AXIS_LINEAR, 55, 65, 44100}, {56, 58, 60, 62, 64}, 0.5},
        {{AXIS_LINEAR, 1000, 1020, 44100}, {1000, 1005, 1010, 1015, 1020}, 1},
        {{AXIS_LOG, 900, 1100, 44100}, {900, 950, 1000, 1050, 1100}, 10},
        {{AXIS_LINEAR, 0, 22050, 44100}, {0, 5000, 10000, 15000, 20000}, 1000},
    };
    for (const Case &c : cases) {
        Tick t[kMaxTicks];
        int n = freqTicks(c.axis, t);
        std::vector<double> labelled;
        for (int i = 0; i < n; i++) {
            if (t[i].labelled)
                labelled.push_back(t[i].value);
            if (i > 0) {
                EXPECT_NEAR(c.minorStep, t[i].value - t[i - 1].value, 1e-9) << c.axis.lo;
            }
        }
        ASSERT_EQ(c.labelled.size(), labelled.size()) << c.axis.lo << ".." << c.axis.hi;
        for (size_t i = 0; i < labelled.size(); i++)
            EXPECT_NEAR(c.labelled[i], labelled[i], 1e-9);
    }
}

}  // namespace
