// The z-plane's geometry: pixels to the plane and back at several zooms,
// zooming about the pointer, the pair folded into 0..22050 Hz, and which
// mark a press takes. Expected values come from the plain formulas written
// out again here in long double.
#include "zplane_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const long double kPiL = 3.141592653589793238462643383279503L;

// A widget wider than high: the height sets the scale.
const int kX = 10, kY = 20, kW = 400, kH = 300;

struct Expected {
    long double x, y;
};

// The whole view: origin in the middle, 1.18 from it to the top edge.
Expected wholePixel(long double re, long double im)
{
    long double scale = (kH / 2.0L) / 1.18L;
    return {kX + kW / 2.0L + re * scale, kY + kH / 2.0L - im * scale};
}

TEST(ZPlaneView, WholeViewHasTheOriginInTheMiddleAndEqualScales)
{
    ZView v = wholeView(kX, kY, kW, kH);
    EXPECT_DOUBLE_EQ(1, viewZoom(v));
    const ZPoint points[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.3, -0.7}, {-1.1, 0}};
    for (ZPoint z : points) {
        Expected e = wholePixel(z.re, z.im);
        PixelPoint p = pixelOf(v, z);
        EXPECT_NEAR((double)e.x, p.x, 1e-9) << z.re << " " << z.im;
        EXPECT_NEAR((double)e.y, p.y, 1e-9) << z.re << " " << z.im;
    }
    // Radius 1.1 in every direction lies inside, with room for a mark.
    for (int deg = 0; deg < 360; deg += 5) {
        ZPoint z = {1.1 * cos(deg * M_PI / 180), 1.1 * sin(deg * M_PI / 180)};
        PixelPoint p = pixelOf(v, z);
        EXPECT_GE(p.x, kX + 5);
        EXPECT_LE(p.x, kX + kW - 6);
        EXPECT_GE(p.y, kY + 5) << deg;
        EXPECT_LE(p.y, kY + kH - 6) << deg;
    }
}

TEST(ZPlaneView, PixelsAndPlaneBothWaysAtSeveralZooms)
{
    ZView whole = wholeView(kX, kY, kW, kH);
    PixelPoint nearOne = pixelOf(whole, {0.99, 0.05});
    const double factors[] = {1, 3.5, 40, 400, 1e9};
    for (double f : factors) {
        ZView v = zoomAbout(whole, nearOne, f);
        for (int i = 0; i <= 8; i++) {
            PixelPoint p = {kX + i * (kW - 1) / 8.0, kY + (8 - i) * (kH - 1) / 8.0};
            ZPoint z = planeOf(v, p);
            // Plane to pixel by hand: equal scale, y down.
            long double ex = kX + kW / 2.0L + ((long double)z.re - v.centreRe) * v.pxPerUnit;
            long double ey = kY + kH / 2.0L - ((long double)z.im - v.centreIm) * v.pxPerUnit;
            EXPECT_NEAR(p.x, (double)ex, 1e-7) << f;
            EXPECT_NEAR(p.y, (double)ey, 1e-7) << f;
            PixelPoint back = pixelOf(v, z);
            EXPECT_NEAR(p.x, back.x, 1e-7) << f;
            EXPECT_NEAR(p.y, back.y, 1e-7) << f;
        }
    }
}

TEST(ZPlaneView, ZoomKeepsThePointUnderThePointerWithinItsLimits)
{
    ZView whole = wholeView(kX, kY, kW, kH);
    PixelPoint p = pixelOf(whole, {0.999, 0.02});
    ZView v = whole;
    for (int i = 0; i < 8; i++) {
        v = zoomAbout(v, p, 2);
        ZPoint z = planeOf(v, p);
        EXPECT_NEAR(0.999, z.re, 1e-12) << i;
        EXPECT_NEAR(0.02, z.im, 1e-12) << i;
    }
    EXPECT_NEAR(256, viewZoom(v), 1e-9);
    // Far enough in to place 0.9995 by hand: a pixel is well under 0.0001.
    ZView deepest = zoomAbout(v, p, 1e12);
    EXPECT_EQ(kMaxPxPerUnit, deepest.pxPerUnit);
    EXPECT_LT(1 / deepest.pxPerUnit, 0.0001 / 4);
    // Out past the whole view: the whole circle again, origin in the middle.
    ZView out = zoomAbout(deepest, {kX + 3.0, kY + 3.0}, 1e-12);
    EXPECT_DOUBLE_EQ(whole.pxPerUnit, out.pxPerUnit);
    EXPECT_DOUBLE_EQ(0, out.centreRe);
    EXPECT_DOUBLE_EQ(0, out.centreIm);
}

TEST(ZPlaneView, ZoomNearTheEdgeShowsNothingBeyondTheWholeView)
{
    ZView whole = wholeView(kX, kY, kW, kH);
    ZPoint corner = planeOf(whole, {kX + kW - 1.0, kY + 0.0});
    ZView v = zoomAbout(whole, {kX + kW - 1.0, kY + 0.0}, 2);
    ZPoint shown = planeOf(v, {kX + kW - 1.0, kY + 0.0});
    EXPECT_NEAR(corner.re, shown.re, 1e-12);
    EXPECT_NEAR(corner.im, shown.im, 1e-12);
    ZView wider = wholeView(kX, kY, kW, kH);
    wider = zoomAbout(wider, {kX + kW / 2.0, kY + kH / 2.0}, 1.5);
    wider = zoomAbout(wider, {kX + 0.0, kY + kH - 1.0}, 0.9);
    ZPoint bottomLeft = planeOf(wider, {kX + 0.0, kY + kH - 1.0});
    EXPECT_GE(bottomLeft.re, corner.re * -1 - 1e-9);
    EXPECT_GE(bottomLeft.im, corner.im * -1 - 1e-9);
}

TEST(ZPlaneView, EdgeClampsAPointerOutside)
{
    ZView v = wholeView(kX, kY, kW, kH);
    const PixelPoint outside[] = {{-50, 100}, {1000, 100}, {200, -7}, {200, 900}, {-1, -1}};
    for (PixelPoint p : outside) {
        PixelPoint c = clampToView(v, p);
        EXPECT_GE(c.x, kX);
        EXPECT_LE(c.x, kX + kW - 1);
        EXPECT_GE(c.y, kY);
        EXPECT_LE(c.y, kY + kH - 1);
    }
    PixelPoint inside = {123.5, 77.25};
    EXPECT_EQ(inside.x, clampToView(v, inside).x);
    EXPECT_EQ(inside.y, clampToView(v, inside).y);
}

struct PlaceCase {
    double re, im;
    double hz, radius;
};

// Above and below the real axis give one pair; the axes are its ends.
const PlaceCase kPlaces[] = {
    {1, 0, 0, 1},          {-1, 0, 22050, 1},      {-0.5, -0.0, 22050, 0.5}, {0, 0.9, 11025, 0.9},
    {0, -0.9, 11025, 0.9}, {0.7, 0.7, 5512.5, 0.98994949366116653}, {0.7, -0.7, 5512.5, 0.98994949366116653},
    {0, 0, 0, 0},
};

TEST(ZPlaneView, ThePairFoldsIntoZeroToNyquist)
{
    for (const PlaceCase &c : kPlaces) {
        PairPlace p = placeOf({c.re, c.im});
        EXPECT_NEAR(c.hz, p.hz, 1e-9) << c.re << " " << c.im;
        EXPECT_NEAR(c.radius, p.radius, 1e-12) << c.re << " " << c.im;
    }
    for (double hz = 0; hz <= 22050; hz += 1225) {
        for (int lower = 0; lower < 2; lower++) {
            ZPoint z = markPoint({hz, 0.97}, lower);
            long double theta = 2 * kPiL * hz / 44100;
            EXPECT_NEAR((double)(0.97L * cosl(theta)), z.re, 1e-12);
            EXPECT_NEAR((double)(0.97L * sinl(theta) * (lower ? -1 : 1)), z.im, 1e-12);
            PairPlace back = placeOf(z);
            EXPECT_NEAR(hz, back.hz, 1e-8);
            EXPECT_NEAR(0.97, back.radius, 1e-12);
        }
    }
}

TEST(ZPlaneView, APressTakesTheNearestMarkWithinReach)
{
    ZView v = wholeView(kX, kY, kW, kH);
    Section s = {5512.5f, 0.5f, 11025, 0.9f};  // poles at 45 degrees, zeros on the imaginary axis
    PixelPoint pole = pixelOf(v, {0.5 * M_SQRT1_2, -0.5 * M_SQRT1_2});
    PixelPoint zero = pixelOf(v, {0, 0.9});
    struct {
        PixelPoint at;
        MarkKind kind;
        int lower;
    } cases[] = {
        {pole, MARK_POLE, 1},
        {{pole.x + 5, pole.y - 5}, MARK_POLE, 1},
        {{pole.x + 6, pole.y - 6}, MARK_NONE, 0},  // 8.5 px away
        {{zero.x, zero.y + 7.9}, MARK_ZERO, 0},
        {{zero.x, zero.y + 9}, MARK_NONE, 0},
    };
    for (const auto &c : cases) {
        Mark m = hitMark(v, s, c.at, 0);
        EXPECT_EQ(c.kind, m.kind) << c.at.x << " " << c.at.y;
        if (c.kind != MARK_NONE) {
            EXPECT_EQ(c.lower, m.lower) << c.at.x << " " << c.at.y;
        }
    }
    // Two marks in reach: the nearer one.
    Section close = {11025, 0.9f, 11025, 0.86f};
    PixelPoint between = pixelOf(v, {0, 0.885});
    EXPECT_EQ(MARK_POLE, hitMark(v, close, between, 1).kind);
    // One on the other: the preferred kind.
    Section on = {3000, 0.9f, 3000, 0.9f};
    PixelPoint both = pixelOf(v, markPoint({3000, 0.9}, 0));
    EXPECT_EQ(MARK_POLE, hitMark(v, on, both, 0).kind);
    EXPECT_EQ(MARK_ZERO, hitMark(v, on, both, 1).kind);
}

TEST(ZPlaneView, FixedZerosSitAtPlusAndMinusOne)
{
    ZView v = wholeView(kX, kY, kW, kH);
    Section s = {1000, 0.98f, -1, -1};
    Mark right = hitMark(v, s, pixelOf(v, {1, 0}), 1);
    Mark left = hitMark(v, s, pixelOf(v, {-1, 0}), 1);
    EXPECT_EQ(MARK_FIXED_ZERO, right.kind);
    EXPECT_EQ(MARK_FIXED_ZERO, left.kind);
    EXPECT_EQ(1.0, markOf(s, right).re);
    EXPECT_EQ(-1.0, markOf(s, left).re);
}

TEST(ZPlaneView, SegmentsAreCutToTheView)
{
    ZView v = wholeView(kX, kY, kW, kH);
    // Across the whole view, far beyond it on both sides.
    PixelPoint a = {-1e6, 100}, b = {1e6, 100};
    ASSERT_TRUE(clipSegment(v, &a, &b));
    EXPECT_NEAR(kX, a.x, 1e-6);
    EXPECT_NEAR(kX + kW, b.x, 1e-6);
    EXPECT_NEAR(100, a.y, 1e-9);
    // Diagonal from inside out through the bottom edge.
    PixelPoint c = {110, 220}, d = {310, 420};
    ASSERT_TRUE(clipSegment(v, &c, &d));
    EXPECT_NEAR(110, c.x, 1e-9);
    EXPECT_NEAR(kY + kH, d.y, 1e-9);
    EXPECT_NEAR(210, d.x, 1e-9);
    PixelPoint e = {0, 0}, f = {5, 500};  // left of the view
    EXPECT_FALSE(clipSegment(v, &e, &f));
}

TEST(ZPlaneView, ACircleIsDrawnOverTheAnglesTheViewShows)
{
    ZView whole = wholeView(kX, kY, kW, kH);
    double from, to;
    ASSERT_TRUE(circleArc(whole, 1, &from, &to));
    EXPECT_DOUBLE_EQ(-M_PI, from);
    EXPECT_DOUBLE_EQ(M_PI, to);
    EXPECT_FALSE(circleArc(whole, 3, &from, &to));
    // Zoomed on the circle, at both ends of the real axis and in between:
    // every point of the circle inside the view has its angle in the arc.
    const ZPoint onCircle[] = {{1, 0}, {-1, 0}, {M_SQRT1_2, -M_SQRT1_2}, {-0.6, 0.8}};
    for (ZPoint z : onCircle) {
        ZView v = zoomAbout(whole, pixelOf(whole, z), 300);
        ASSERT_TRUE(circleArc(v, 1, &from, &to)) << z.re << " " << z.im;
        EXPECT_LT(to - from, 0.02);  // the view is 0.0105 by 0.0079
        int inside = 0;
        for (int i = 0; i < 400000; i++) {
            double angle = -M_PI + 2 * M_PI * i / 400000;
            PixelPoint p = pixelOf(v, {cos(angle), sin(angle)});
            if (p.x < kX || p.x > kX + kW || p.y < kY || p.y > kY + kH)
                continue;
            inside++;
            double inArc = remainder(angle - from, 2 * M_PI);
            EXPECT_GE(inArc, -1e-12) << angle;
            EXPECT_LE(inArc, to - from + 1e-12) << angle;
        }
        EXPECT_GT(inside, 100) << z.re << " " << z.im;
        // Radii the view does not reach are not drawn.
        EXPECT_FALSE(circleArc(v, 0.99, &from, &to));
        EXPECT_FALSE(circleArc(v, 1.01, &from, &to));
    }
}

TEST(ZPlaneView, TheReadoutStaysInTheViewBesideThePointer)
{
    ZView v = wholeView(kX, kY, kW, kH);
    struct {
        PixelPoint pointer;
        double x, y;
    } cases[] = {
        {{100, 100}, 114, 114},          // below right
        {{380, 100}, 380 - 14 - 150, 114},  // too near the right edge: to the left
        {{100, 310}, 114, 310 - 14 - 16},  // near the bottom: above
        {{150, 310}, 150 + 14, 280},
        {{30, 50}, 44, 64},
    };
    for (const auto &c : cases) {
        PixelPoint at = readoutCorner(v, c.pointer, 150, 16);
        EXPECT_EQ(c.x, at.x) << c.pointer.x << " " << c.pointer.y;
        EXPECT_EQ(c.y, at.y) << c.pointer.x << " " << c.pointer.y;
    }
    // Wider than the room on either side: at the left edge.
    EXPECT_EQ(kX + 2, readoutCorner(v, {200, 100}, 390, 16).x);
}

TEST(ZPlaneView, ScaleBarAndGuidesAreRoundLengths)
{
    struct {
        double pxPerUnit, maxPx, bar;
    } bars[] = {{127, 100, 0.5}, {127, 60, 0.2}, {1000, 100, 0.1}, {50000, 100, 0.002}, {50000, 90, 0.001}};
    for (const auto &b : bars)
        EXPECT_NEAR(b.bar, scaleBarLength(b.pxPerUnit, b.maxPx), b.bar * 1e-12) << b.pxPerUnit << " " << b.maxPx;
    struct {
        double pxPerUnit, minPx, step;
    } guides[] = {{127, 30, 0.5}, {127, 60, 0.5}, {400, 30, 0.1}, {50000, 30, 0.001}, {1000, 50, 0.05}};
    for (const auto &g : guides)
        EXPECT_NEAR(g.step, guideStep(g.pxPerUnit, g.minPx), g.step * 1e-12) << g.pxPerUnit << " " << g.minPx;
}

}  // namespace
