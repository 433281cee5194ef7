// What a drag and a nudge make of a pair: the snaps, their hysteresis and
// the modifier that turns them off, the constrained drags, the edge, the
// arrow keys' steps, and the poles' Q and bandwidth against a search of the
// response written out again here.
#include "scales.h"
#include "zplane_drag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const long double kPiL = 3.141592653589793238462643383279503L;

const ZView kWhole = wholeView(0, 0, 400, 400);
const SnapState kNoSnap = {SNAP_RADIUS_NONE, SNAP_AXIS_NONE};

// The pointer where the plane's point at radius r and hz is, moved by
// (dx, dy) pixels.
PixelPoint pointerAt(ZView v, double hz, double r, double dx = 0, double dy = 0, int lower = 0)
{
    PixelPoint p = pixelOf(v, markPoint({hz, r}, lower));
    return {p.x + dx, p.y + dy};
}

struct SnapCase {
    const char *what;
    int zero;
    double hz, r;      // where the pointer is, before the offset
    double dx, dy;     // pixels
    SnapState held;
    int snapping;
    SnapState snap;    // expected
    double wantHz, wantR;  // NAN: as the pointer gives
};

const double kFree = NAN;

const SnapCase kSnaps[] = {
    // The unit circle takes a zero 5 px away, not a pole.
    {"zero inside the reach", 1, 5512.5, 1, 5 * M_SQRT1_2, -5 * M_SQRT1_2, kNoSnap, 1,
     {SNAP_UNIT_CIRCLE, SNAP_AXIS_NONE}, kFree, 1},
    {"pole inside the reach", 0, 5512.5, 1, 5 * M_SQRT1_2, -5 * M_SQRT1_2, kNoSnap, 1, kNoSnap, kFree, kFree},
    {"zero outside the reach", 1, 5512.5, 1, -9 * M_SQRT1_2, 9 * M_SQRT1_2, kNoSnap, 1, kNoSnap, kFree, kFree},
    // Hysteresis: once on the circle, 9 px does not pull it off; 14 px does.
    {"zero held at 9 px", 1, 5512.5, 1, -9 * M_SQRT1_2, 9 * M_SQRT1_2, {SNAP_UNIT_CIRCLE, SNAP_AXIS_NONE}, 1,
     {SNAP_UNIT_CIRCLE, SNAP_AXIS_NONE}, kFree, 1},
    {"zero let go at 14 px", 1, 5512.5, 1, -14 * M_SQRT1_2, 14 * M_SQRT1_2, {SNAP_UNIT_CIRCLE, SNAP_AXIS_NONE}, 1,
     kNoSnap, kFree, kFree},
    {"modifier: no snap", 1, 5512.5, 1, 3, -3, {SNAP_UNIT_CIRCLE, SNAP_AXIS_NONE}, 0, kNoSnap, kFree, kFree},
    // The real axis, at both ends, for either pair; 4 px above it.
    {"pole onto 0 Hz", 0, 0, 0.6, 0, -4, kNoSnap, 1, {SNAP_RADIUS_NONE, SNAP_AXIS_0HZ}, 0, kFree},
    {"zero onto 22050 Hz", 1, 22050, 0.6, 0, 4, kNoSnap, 1, {SNAP_RADIUS_NONE, SNAP_AXIS_NYQUIST}, 22050, kFree},
    {"pole kept at 22050 Hz", 0, 22050, 0.6, 0, -10, {SNAP_RADIUS_NONE, SNAP_AXIS_NYQUIST}, 1,
     {SNAP_RADIUS_NONE, SNAP_AXIS_NYQUIST}, 22050, kFree},
    {"pole off the axis", 0, 22050, 0.6, 0, -10, kNoSnap, 1, kNoSnap, kFree, kFree},
    // A zero at z = 1 is on the circle and the axis at once.
    {"zero onto z = 1", 1, 0, 1, 3, -3, kNoSnap, 1, {SNAP_UNIT_CIRCLE, SNAP_AXIS_0HZ}, 0, 1},
    // The origin, where the angle is left as the pointer has it.
    {"pole onto the origin", 0, 3000, 0, 3, -4, kNoSnap, 1, {SNAP_ORIGIN, SNAP_AXIS_NONE}, kFree, 0},
    {"zero held near the origin", 1, 3000, 0, 7, -7, {SNAP_ORIGIN, SNAP_AXIS_NONE}, 1, {SNAP_ORIGIN, SNAP_AXIS_NONE}, kFree,
     0},
    {"zero away from the origin", 1, 3000, 0, 7, -7, kNoSnap, 1, kNoSnap, kFree, kFree},
};

TEST(ZPlaneSnap, TakesHoldsAndLetsGo)
{
    for (const SnapCase &c : kSnaps) {
        PixelPoint p = pointerAt(kWhole, c.hz, c.r, c.dx, c.dy);
        PairPlace raw = placeOf(planeOf(kWhole, p));
        DragStep d = dragStep(kWhole, p, c.zero, {1000, 0.5}, DRAG_FREE, c.snapping, c.held);
        EXPECT_EQ(c.snap.radius, d.snap.radius) << c.what;
        EXPECT_EQ(c.snap.axis, d.snap.axis) << c.what;
        // Free values are the pointer's, to the pixel.
        double hzPerPx = 22050 / M_PI / raw.radius / kWhole.pxPerUnit;
        if (std::isnan(c.wantHz)) {
            EXPECT_NEAR(raw.hz, d.place.hz, hzPerPx) << c.what;
        } else {
            EXPECT_EQ(c.wantHz, d.place.hz) << c.what;
        }
        if (std::isnan(c.wantR)) {
            EXPECT_NEAR(raw.radius, d.place.radius, 1 / kWhole.pxPerUnit) << c.what;
        } else {
            EXPECT_EQ(c.wantR, d.place.radius) << c.what;
        }
    }
}

TEST(ZPlaneDrag, AcrossTheRealAxisTheMirrorTakesOver)
{
    PixelPoint above = pointerAt(kWhole, 3000, 0.8);
    PixelPoint below = pointerAt(kWhole, 3000, 0.8, 0, 0, 1);
    DragStep a = dragStep(kWhole, above, 0, {3000, 0.8}, DRAG_FREE, 0, kNoSnap);
    DragStep b = dragStep(kWhole, below, 0, {3000, 0.8}, DRAG_FREE, 0, kNoSnap);
    EXPECT_EQ(0, a.lower);
    EXPECT_EQ(1, b.lower);
    EXPECT_NEAR(a.place.hz, b.place.hz, 1e-9);
    EXPECT_NEAR(a.place.radius, b.place.radius, 1e-12);
    EXPECT_GE(b.place.hz, 0);
}

TEST(ZPlaneDrag, ConstrainedDragsKeepTheOtherCoordinate)
{
    PairPlace pressed = {1234.5, 0.8};
    PixelPoint p = pointerAt(kWhole, 4000, 0.95);
    DragStep radiusOnly = dragStep(kWhole, p, 0, pressed, DRAG_RADIUS_ONLY, 1, kNoSnap);
    EXPECT_EQ(1234.5, radiusOnly.place.hz);
    EXPECT_NEAR(0.95, radiusOnly.place.radius, 1 / kWhole.pxPerUnit);
    DragStep freqOnly = dragStep(kWhole, p, 0, pressed, DRAG_FREQ_ONLY, 1, kNoSnap);
    EXPECT_EQ(0.8, freqOnly.place.radius);
    EXPECT_NEAR(4000, freqOnly.place.hz, 22050 / M_PI / 0.95 / kWhole.pxPerUnit);
    // A radius-only drag still snaps a zero onto the circle, and keeps its
    // frequency though the pointer is near the axis.
    DragStep onCircle = dragStep(kWhole, pointerAt(kWhole, 100, 1, 2, 0), 1, pressed, DRAG_RADIUS_ONLY, 1, kNoSnap);
    EXPECT_EQ(1, onCircle.place.radius);
    EXPECT_EQ(1234.5, onCircle.place.hz);
    EXPECT_EQ(SNAP_AXIS_NONE, onCircle.snap.axis);
}

TEST(ZPlaneDrag, ThePointerOutsideStaysAtTheEdgeAndTheRadiusAtItsEnd)
{
    // Far right of the view: clamped to its edge, 1.18 from the origin,
    // beyond the radius controls' end.
    DragStep d = dragStep(kWhole, {5000, 200}, 0, {0, 0}, DRAG_FREE, 0, kNoSnap);
    EXPECT_EQ(kRadiusMax, d.place.radius);
    EXPECT_NEAR(0, d.place.hz, 1);
    ZView zoomed = zoomAbout(kWhole, pointerAt(kWhole, 2000, 0.9995), 300);
    DragStep edge = dragStep(zoomed, {200, -300}, 0, {0, 0}, DRAG_FREE, 0, kNoSnap);
    PairPlace top = placeOf(planeOf(zoomed, {200, 0}));
    EXPECT_NEAR(top.hz, edge.place.hz, 0.1);
    EXPECT_NEAR(top.radius, edge.place.radius, 1e-4);
}

TEST(ZPlaneDrag, AFineDragPlacesTheDigitsAPixelCanTell)
{
    ZView v = zoomAbout(kWhole, pointerAt(kWhole, 1000, 0.9995), 2000);
    DragStep d = dragStep(v, pointerAt(v, 1000, 0.9995), 0, {1000, 0.98}, DRAG_FREE, 1, kNoSnap);
    EXPECT_NEAR(0.9995, d.place.radius, 1e-5);
    EXPECT_NEAR(1000, d.place.hz, 1);
    // Rounded to a power of ten below a pixel: nothing finer is meant.
    double unit = pow(10, floor(log10(1 / v.pxPerUnit)));
    EXPECT_NEAR(0, remainder(d.place.radius, unit), unit * 1e-6);
}

// Slider positions worked out by hand: a frequency step is a 400th of the
// log scale from 1 Hz to 22050 Hz; a radius step between 0.9 and 0.9999 is
// a 400th of the slider, one decade of 1 - r every 0.15 of it.
TEST(ZPlaneNudge, ArrowsStepOnTheSlidersScales)
{
    long double freqRatio = expl(logl(22050.0L) / 400);
    long double radiusDecades = 1.0L / 400 / 0.15L;
    struct {
        PairPlace from;
        NudgeKey key;
        int fine;
        double hz, radius;
    } cases[] = {
        {{1000, 0.98}, NUDGE_RIGHT, 0, tidyFreq((double)(1000 * freqRatio)), 0.98},
        {{1000, 0.98}, NUDGE_LEFT, 0, tidyFreq((double)(1000 / freqRatio)), 0.98},
        {{1000, 0.98}, NUDGE_RIGHT, 1, tidyFreq((double)(1000 * powl(freqRatio, 0.1L))), 0.98},
        {{1000, 0.98}, NUDGE_UP, 0, 1000, tidyRadius((double)(1 - 0.02L * powl(10, -radiusDecades)))},
        {{1000, 0.98}, NUDGE_DOWN, 1, 1000, tidyRadius((double)(1 - 0.02L * powl(10, radiusDecades / 10)))},
        // The ends: 0 Hz below the slider's 1 Hz, and nothing past 22050 Hz or radius 0.
        {{0.6, 0.5}, NUDGE_LEFT, 0, 0, 0.5},
        {{0, 0.5}, NUDGE_LEFT, 1, 0, 0.5},
        {{22050, 0.5}, NUDGE_RIGHT, 0, 22050, 0.5},
        {{500, 0}, NUDGE_DOWN, 0, 500, 0},
        {{500, 1.1}, NUDGE_UP, 0, 500, 1.1},
    };
    for (const auto &c : cases) {
        PairPlace p = nudgePlace(c.from, c.key, c.fine);
        EXPECT_DOUBLE_EQ(c.hz, p.hz) << c.from.hz << " " << c.from.radius << " key " << c.key;
        EXPECT_DOUBLE_EQ(c.radius, p.radius) << c.from.hz << " " << c.from.radius << " key " << c.key;
    }
}

TEST(ZPlaneNudge, FineStepsAlwaysMove)
{
    // A tenth of a step rounds to nothing at some values; it must move anyway.
    const PairPlace starts[] = {{1.5, 0.001}, {20000, 0.9}, {137, 0.99991}, {8000, 1.05}};
    for (PairPlace s : starts)
        for (int key = NUDGE_LEFT; key <= NUDGE_DOWN; key++) {
            PairPlace p = nudgePlace(s, (NudgeKey)key, 1);
            EXPECT_TRUE(p.hz != s.hz || p.radius != s.radius) << s.hz << " " << s.radius << " key " << key;
        }
}

// The poles alone, |1 / (1 - 2 r cos(theta) z^-1 + r^2 z^-2)|^2, searched
// for its peak and -3 dB points in long double.
long double polePower(long double hz, long double r, long double theta)
{
    long double w = 2 * kPiL * hz / 44100;
    long double re = 1 - 2 * r * cosl(theta) * cosl(w) + r * r * cosl(2 * w);
    long double im = 2 * r * cosl(theta) * sinl(w) - r * r * sinl(2 * w);
    return 1 / (re * re + im * im);
}

TEST(ZPlaneReadout, PoleQAndBandwidthAgainstASearch)
{
    const float poles[][2] = {{1000, 0.98f}, {5000, 0.9f}, {200, 0.999f}, {15000, 0.995f}};
    for (const auto &pole : poles) {
        long double r = pole[1], theta = 2 * kPiL * pole[0] / 44100;
        long double lo = 0, hi = 22050;
        for (int i = 0; i < 200; i++) {
            long double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            if (polePower(a, r, theta) < polePower(b, r, theta))
                lo = a;
            else
                hi = b;
        }
        long double peakHz = (lo + hi) / 2, half = polePower(peakHz, r, theta) / 2;
        long double edges[2];
        for (int side = 0; side < 2; side++) {
            long double in = peakHz, out = side ? 22050 : 0;
            for (int i = 0; i < 200; i++) {
                long double mid = (in + out) / 2;
                (polePower(mid, r, theta) > half ? in : out) = mid;
            }
            edges[side] = in;
        }
        long double bw = edges[1] - edges[0];
        PoleResonance got = poleResonance({pole[0], pole[1], 6000, 1});
        // The library works from the coefficients rounded to float, as the
        // viewer runs them: a few parts in a million.
        EXPECT_NEAR((double)bw, got.bandwidthHz, (double)bw * 3e-5) << pole[0];
        EXPECT_NEAR((double)(peakHz / bw), got.q, (double)(peakHz / bw) * 3e-5) << pole[0];
    }
    PoleResonance none = poleResonance({0, 0.3f, 6000, 1});
    EXPECT_TRUE(std::isnan(none.bandwidthHz));
    EXPECT_TRUE(std::isnan(none.q));
}

TEST(ZPlaneReadout, WordsBesideThePointer)
{
    char text[128];
    dragReadout({1000, 0.98f, 6000, 1}, 0, text, sizeof text);
    EXPECT_STREQ("6000 Hz  r 1", text);
    dragReadout({1000, 0.98f, 6000, 1}, 1, text, sizeof text);
    PoleResonance r = poleResonance({1000, 0.98f, 6000, 1});
    char want[128];
    snprintf(want, sizeof want, "1000 Hz  r 0.98  Q %.3g  BW %.4g Hz", r.q, r.bandwidthHz);
    EXPECT_STREQ(want, text);
    dragReadout({0, 0.3f, 6000, 1}, 1, text, sizeof text);
    EXPECT_STREQ("0 Hz  r 0.3  no resonance", text);
}

}  // namespace
