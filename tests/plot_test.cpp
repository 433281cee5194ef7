// The picture's geometry, with the exact coordinates and colours handed to GL.
#include "filter.h"
#include "gl_recorder.h"
#include "plot.h"
#include "viewer_state.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const int kCircleSegments = 33;
const int kMarkSegments = 2;
const Rgb kWhite = {1, 1, 1};

struct Scene {
    std::vector<Segment> segments;
    std::vector<std::string> fills;
};

Scene redrawWith(float poleHz, float poleRadius, float zeroHz, float zeroRadius)
{
    fillTrigTables();
    params[POLE_FREQ] = poleHz;
    params[POLE_RADIUS] = poleRadius;
    params[ZERO_FREQ] = zeroHz;
    params[ZERO_RADIUS] = zeroRadius;
    clearGlEvents();
    Redraw();
    Scene scene = {recordedSegments(), recordedFills()};
    return scene;
}

// The segments between the unit circle and the trace: the pole and zero marks.
std::vector<Segment> marks(const Scene &scene)
{
    size_t first = kCircleSegments, last = scene.segments.size() - kTraceSamples;
    return std::vector<Segment>(scene.segments.begin() + first, scene.segments.begin() + last);
}

std::vector<Segment> trace(const Scene &scene)
{
    return std::vector<Segment>(scene.segments.end() - kTraceSamples, scene.segments.end());
}

// Trace heights: 0.1 unit per unit of response above the 0.5 baseline.
std::vector<float> traceHeights(const Scene &scene)
{
    std::vector<float> heights;
    for (const Segment &s : trace(scene))
        heights.push_back(s.y2);
    return heights;
}

}  // namespace

TEST(Picture, StartStateIsFrameFieldCircleAndOneSpike)
{
    Scene scene = redrawWith(0, 0, 0, 0);

    std::vector<std::string> expectedFills = {
        "color3 0.666 0.666 0.666", "rect -1 -1 1 1",
        "color3 0 0 0", "rect -0.99 -0.99 0.99 0.99",
        "color3 1 1 1"};
    EXPECT_EQ(scene.fills, expectedFills);
    ASSERT_EQ(scene.segments.size(), (size_t)(kCircleSegments + kTraceSamples));

    EXPECT_EQ(outcoeffs[0], 0.0f);
    EXPECT_EQ(outcoeffs[1], 0.0f);
    EXPECT_EQ(incoeffs[0], 0.0f);
    EXPECT_EQ(incoeffs[1], 0.0f);

    std::vector<Segment> t = trace(scene);
    EXPECT_EQ(t[0].x1, -0.99f);
    EXPECT_EQ(t[0].y1, 0.5f);
    EXPECT_EQ(t[0].x2, -0.99f + 0.00146484375f);
    EXPECT_FLOAT_EQ(t[0].y2, 0.6f);
    for (int n = 1; n < kTraceSamples; n++)
        ASSERT_EQ(t[n].y2, 0.5f) << "sample " << n;
    // 1024 steps of 3/2048 span 1.5 units.
    EXPECT_NEAR(t.back().x2, 0.51, 1e-4);
    for (int n = 1; n < kTraceSamples; n++) {
        ASSERT_EQ(t[n].x1, t[n - 1].x2);
        ASSERT_EQ(t[n].y1, t[n - 1].y2);
    }
}

TEST(Picture, EveryLineIsWhite)
{
    // The circle and trace alone, with pole crosses and zero circles, and with the fixed zeros.
    const float cases[][PARAM_COUNT] = {{0, 0, 0, 0}, {500, 0.9f, 3000, 0.8f}, {500, 0.9f, -1, -1}};
    for (const auto &p : cases) {
        Scene scene = redrawWith(p[0], p[1], p[2], p[3]);
        for (size_t i = 0; i < scene.segments.size(); i++)
            ASSERT_EQ(scene.segments[i].colour, kWhite) << "segment " << i << " of " << p[0] << " " << p[1]
                                                        << " " << p[2] << " " << p[3];
    }
}

TEST(Picture, UnitCircleIsThirtyThreeSegmentsFromAngleZero)
{
    Scene scene = redrawWith(0, 0, 0, 0);
    std::vector<Segment> circle(scene.segments.begin(), scene.segments.begin() + kCircleSegments);

    // Centre (0.75, 0), x radius 0.8 * 180/640 * 0.9 = 0.2025, y radius 0.72.
    EXPECT_FLOAT_EQ(circle[0].x1, 0.9525f);
    EXPECT_EQ(circle[0].y1, 0.0f);
    EXPECT_FLOAT_EQ(circle[7].x2, 0.75f);   // a quarter turn: the top
    EXPECT_FLOAT_EQ(circle[7].y2, 0.72f);
    EXPECT_FLOAT_EQ(circle[15].x2, 0.5475f);  // half a turn
    for (int i = 1; i < kCircleSegments; i++) {
        ASSERT_EQ(circle[i].x1, circle[i - 1].x2);
        ASSERT_EQ(circle[i].y1, circle[i - 1].y2);
    }
    // The 33rd segment retraces the first: the table's two-pi is a hair long.
    EXPECT_NEAR(circle[32].x1, circle[0].x1, 1e-6);
    EXPECT_NEAR(circle[32].x2, circle[0].x2, 1e-6);
    EXPECT_NEAR(circle[32].y2, circle[0].y2, 1e-6);
}

TEST(Picture, UnitRadiusPolesAtDcSitOnTheRightAndTheTraceRamps)
{
    Scene scene = redrawWith(0, 1, 0, 0);
    EXPECT_EQ(outcoeffs[0], 2.0f);
    EXPECT_EQ(outcoeffs[1], -1.0f);

    // Two X marks on top of each other at (0.95, 0): 0.7 * 0.02 across, 1.5 * 0.02 up.
    std::vector<Segment> m = marks(scene);
    ASSERT_EQ(m.size(), (size_t)(2 * kMarkSegments));
    for (int k = 0; k < 4; k += 2) {
        EXPECT_FLOAT_EQ(m[k].x1, 0.95f - 0.014f);
        EXPECT_FLOAT_EQ(m[k].y1, -0.03f);
        EXPECT_FLOAT_EQ(m[k].x2, 0.95f + 0.014f);
        EXPECT_FLOAT_EQ(m[k].y2, 0.03f);
        EXPECT_FLOAT_EQ(m[k + 1].y1, 0.03f);
        EXPECT_FLOAT_EQ(m[k + 1].y2, -0.03f);
    }

    // Response 1, 2, 3, ...: it reaches the top edge at the fifth sample and goes on.
    std::vector<float> h = traceHeights(scene);
    for (int n = 0; n < 10; n++)
        EXPECT_FLOAT_EQ(h[n], 0.5f + 0.1f * (n + 1)) << "sample " << n;
    EXPECT_FLOAT_EQ(h[4], 1.0f);
    EXPECT_FLOAT_EQ(h[1023], 0.5f + 102.4f);
}

TEST(Picture, FixedZerosAtPlusAndMinusOne)
{
    Scene scene = redrawWith(0, 0, -1, -1);
    EXPECT_EQ(incoeffs[0], 0.0f);
    EXPECT_EQ(incoeffs[1], -1.0f);

    // Two zero circles, each starting at angle 0 of a 0.03 outline.
    std::vector<Segment> m = marks(scene);
    ASSERT_EQ(m.size(), (size_t)(2 * kCircleSegments));
    float rx = (float)(0.03f * 180.0 / 640.0 * 0.9);
    EXPECT_FLOAT_EQ(m[0].x1, 0.95f + rx);
    EXPECT_FLOAT_EQ(m[kCircleSegments].x1, 0.55f + rx);
    EXPECT_FLOAT_EQ(m[7].y2, 0.027f);  // the top of the first circle

    // Response 1, 0, -1, then nothing.
    std::vector<float> h = traceHeights(scene);
    EXPECT_FLOAT_EQ(h[0], 0.6f);
    EXPECT_FLOAT_EQ(h[1], 0.5f);
    EXPECT_FLOAT_EQ(h[2], 0.4f);
    for (int n = 3; n < kTraceSamples; n++)
        ASSERT_EQ(h[n], 0.5f) << "sample " << n;
}

// Only both at -1 select the fixed zeros; one -1 alone is an ordinary pair.
TEST(Picture, FixedZerosNeedBothValues)
{
    struct Case { float zeroHz, zeroRadius; size_t markSegments; };
    const Case cases[] = {
        {2000, -1, 0},                      // a negative radius draws no marks
        {-1, 0.5f, 2 * kCircleSegments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zeros " << c.zeroHz << " " << c.zeroRadius);
        Scene scene = redrawWith(1000, 0.5f, c.zeroHz, c.zeroRadius);
        double theta = 2 * M_PI * c.zeroHz / 44100;
        EXPECT_NEAR(incoeffs[0], -2 * c.zeroRadius * cos(theta), 1e-6);
        EXPECT_NEAR(incoeffs[1], c.zeroRadius * c.zeroRadius, 1e-6);
        // The pole crosses come first, then the zero circles.
        std::vector<Segment> m = marks(scene);
        ASSERT_EQ(m.size(), 2 * kMarkSegments + c.markSegments);
        // Each circle starts at angle 0, rx right of its centre.
        float rx = (float)(0.03f * 180.0 / 640.0 * 0.9);
        for (size_t k = 2 * kMarkSegments; k < m.size(); k += kCircleSegments) {
            EXPECT_NEAR(m[k].x1, 0.75 + 0.25 * 0.8 * c.zeroRadius * cos(theta) + rx, 1e-6);
            EXPECT_NEAR(std::fabs(m[k].y1), 0.8 * 0.9 * c.zeroRadius * std::fabs(sin(theta)), 1e-6);
        }
    }
}

TEST(Picture, MarksAppearOnlyAboveTheSmallestRadius)
{
    struct Case { float poleRadius, zeroRadius; size_t markSegments; };
    const Case cases[] = {
        {0.01f, 0, 0},                      // 0.8 * 0.01 is not above 0.01
        {0.012f, 0, 0},                     // the edge is at 0.0125
        {0.0126f, 0, 2 * kMarkSegments},
        {0.02f, 0, 2 * kMarkSegments},
        {0, 0.01f, 0},
        {0, 0.012f, 0},
        {0, 0.0126f, 2 * kCircleSegments},
        {0, 0.02f, 2 * kCircleSegments},
        {-0.5f, -0.5f, 0},                  // negative radii draw nothing
        {NAN, NAN, 0},
    };
    for (const Case &c : cases) {
        Scene scene = redrawWith(1000, c.poleRadius, 2000, c.zeroRadius);
        EXPECT_EQ(marks(scene).size(), c.markSegments)
            << "pole radius " << c.poleRadius << ", zero radius " << c.zeroRadius;
    }
}

TEST(Picture, NegativeRadiusFlipsOnlyTheFirstCoefficient)
{
    redrawWith(1000, 0.5f, 2000, 0.5f);
    float a1 = outcoeffs[0], a2 = outcoeffs[1], b1 = incoeffs[0], b2 = incoeffs[1];
    redrawWith(1000, -0.5f, 2000, -0.5f);
    EXPECT_EQ(outcoeffs[0], -a1);
    EXPECT_EQ(outcoeffs[1], a2);
    EXPECT_EQ(incoeffs[0], -b1);
    EXPECT_EQ(incoeffs[1], b2);
    EXPECT_EQ(a2, -0.25f);
    EXPECT_EQ(b2, 0.25f);
}

TEST(Picture, HalfTheSampleRateFoldsTheMarksOntoTheRealAxis)
{
    Scene scene = redrawWith(22050, 1, 22050, 1);
    std::vector<Segment> m = marks(scene);
    ASSERT_EQ(m.size(), (size_t)(2 * kMarkSegments + 2 * kCircleSegments));
    // Pole X centres at 0.75 - 0.2, a hair off the axis.
    float centreX = (m[0].x1 + m[0].x2) / 2, centreY = (m[0].y1 + m[0].y2) / 2;
    EXPECT_NEAR(centreX, 0.55, 1e-6);
    EXPECT_NEAR(centreY, 0.0, 1e-6);
    EXPECT_NEAR((m[2].y1 + m[2].y2) / 2, 0.0, 1e-6);
    EXPECT_NEAR(outcoeffs[0], -2.0, 1e-6);
    EXPECT_NEAR(incoeffs[0], 2.0, 1e-6);
}

TEST(Picture, MarksFollowTheDocumentedArithmeticExactly)
{
    // 100 Hz at radius 1.001 is where single-precision or fused arithmetic
    // moves the marks; this is the double-then-round-once result.
    float f = 100, r = 1.001f;
    Scene scene = redrawWith(f, r, 0, 0);
    double theta = f / 44100.0 * 6.283185309564;
    float g = (float)(r * (double)0.8f);
    float px = (float)(g * cos(theta));
    float py = (float)(g * 0.9 * sin(theta));
    float x = (float)(0.75 + 0.25 * px);
    float hx = (float)((double)0.7f * 0.02f), hy = (float)(1.5 * 0.02f);

    std::vector<Segment> m = marks(scene);
    ASSERT_EQ(m.size(), (size_t)(2 * kMarkSegments));
    EXPECT_EQ(m[0].x1, x - hx);
    EXPECT_EQ(m[0].y1, py - hy);
    EXPECT_EQ(m[0].x2, x + hx);
    EXPECT_EQ(m[0].y2, py + hy);
    EXPECT_EQ(m[2].y1, -py - hy);
    EXPECT_EQ(outcoeffs[0], (float)(2 * r * cos(theta)));
    EXPECT_EQ(outcoeffs[1], (float)(-r * (double)r));
}

TEST(Picture, UnstablePolesOverflowToInfinityAndNanWithoutLimits)
{
    Scene scene = redrawWith(0, 1.2f, 0, 0);
    std::vector<float> h = traceHeights(scene);
    bool sawInf = false, sawNan = false;
    for (float y : h) {
        sawInf = sawInf || std::isinf(y);
        sawNan = sawNan || std::isnan(y);
    }
    EXPECT_TRUE(sawInf);
    EXPECT_TRUE(sawNan);
    EXPECT_TRUE(std::isnan(h[1023]));
    // A radius just above 1 stays in the window for all 1024 samples.
    h = traceHeights(redrawWith(11025, 1.0005f, 0, 0));
    for (float y : h)
        ASSERT_LE(std::fabs(y), 1.0f);
}

TEST(Primitives, ZeroAndZcircleDrawTheSameOutline)
{
    fillTrigTables();
    clearGlEvents();
    zcircle(0.3f, -0.2f, 0.5f);
    std::vector<Segment> a = recordedSegments();
    clearGlEvents();
    zero(0.3f, -0.2f, 0.5f);
    std::vector<Segment> b = recordedSegments();
    ASSERT_EQ(a.size(), (size_t)kCircleSegments);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].x1, b[i].x1);
        EXPECT_EQ(a[i].y1, b[i].y1);
        EXPECT_EQ(a[i].x2, b[i].x2);
        EXPECT_EQ(a[i].y2, b[i].y2);
    }
}
