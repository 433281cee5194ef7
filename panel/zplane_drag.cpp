#include "zplane_drag.h"

#include "rate.h"

#include "analysis.h"
#include "constants.h"
#include "scales.h"

#include <cmath>
#include <cstdio>


// The largest power of ten at most `unit`: a value rounded to it shows no
// more digits than a pixel can tell.
static double roundToDecade(double value, double unit)
{
    if (!(unit > 0) || !std::isfinite(unit))
        return value;
    double step = pow(10, floor(log10(unit)));
    return round(value / step) * step;
}

static int snapHolds(int held, double distancePx)
{
    return distancePx <= (held ? kSnapLetGoPx : kSnapTakePx);
}

static RadiusSnap snapRadius(double radius, double pxPerUnit, int zero, RadiusSnap held)
{
    if (snapHolds(held == SNAP_ORIGIN, radius * pxPerUnit))
        return SNAP_ORIGIN;
    if (zero && snapHolds(held == SNAP_UNIT_CIRCLE, fabs(radius - 1) * pxPerUnit))
        return SNAP_UNIT_CIRCLE;
    return SNAP_RADIUS_NONE;
}

static AxisSnap snapAxis(PairPlace p, double pxPerUnit, AxisSnap held)
{
    double theta = kPi * p.hz / kNyquistHz;
    // The distance from the real axis on the side the mark is on.
    double fromAxis = p.radius * sin(theta) * pxPerUnit;
    AxisSnap side = p.hz < kNyquistHz / 2 ? SNAP_AXIS_0HZ : SNAP_AXIS_NYQUIST;
    return snapHolds(held == side, fromAxis) ? side : SNAP_AXIS_NONE;
}

DragStep dragStep(ZView v, PixelPoint pointer, int zero, PairPlace pressed, DragConstraint constraint, int snapping,
                  SnapState held)
{
    ZPoint z = planeOf(v, clampToView(v, pointer));
    DragStep d;
    d.place = placeOf(z);
    d.lower = z.im < 0;
    d.snap.radius = SNAP_RADIUS_NONE;
    d.snap.axis = SNAP_AXIS_NONE;
    double unit = 1 / v.pxPerUnit;
    d.place.radius = roundToDecade(d.place.radius, unit);
    if (d.place.radius > 0)
        d.place.hz = roundToDecade(d.place.hz, unit / d.place.radius * kNyquistHz / kPi);
    if (d.place.hz > kNyquistHz)
        d.place.hz = kNyquistHz;
    if (d.place.radius > kRadiusMax)
        d.place.radius = kRadiusMax;
    if (constraint == DRAG_RADIUS_ONLY)
        d.place.hz = pressed.hz;
    if (constraint == DRAG_FREQ_ONLY)
        d.place.radius = pressed.radius;
    if (!snapping)
        return d;
    if (constraint != DRAG_FREQ_ONLY) {
        d.snap.radius = snapRadius(d.place.radius, v.pxPerUnit, zero, held.radius);
        if (d.snap.radius != SNAP_RADIUS_NONE)
            d.place.radius = d.snap.radius == SNAP_ORIGIN ? 0 : 1;
    }
    // At the origin the angle means nothing; the frequency stays the pointer's.
    if (constraint != DRAG_RADIUS_ONLY && d.snap.radius != SNAP_ORIGIN) {
        d.snap.axis = snapAxis(d.place, v.pxPerUnit, held.axis);
        if (d.snap.axis != SNAP_AXIS_NONE)
            d.place.hz = d.snap.axis == SNAP_AXIS_0HZ ? 0 : kNyquistHz;
    }
    return d;
}

static double stepFreq(double hz, double step)
{
    // Position 0 of the slider is 1 Hz; below it is the typed 0.
    if (step < 0 && hz <= kSliderLowHz)
        return 0;
    double moved = tidyFreq(freqFromPosition(positionFromFreq(hz) + step));
    if (moved == hz)
        moved = freqFromPosition(positionFromFreq(hz) + step);
    return moved > kNyquistHz ? kNyquistHz : moved;
}

static double stepRadius(double r, double step)
{
    double moved = tidyRadius(radiusFromPosition(positionFromRadius(r) + step));
    if (moved == r)
        moved = radiusFromPosition(positionFromRadius(r) + step);
    return moved;
}

PairPlace nudgePlace(PairPlace p, NudgeKey key, int fine)
{
    double step = fine ? kSliderStep / 10 : kSliderStep;
    switch (key) {
    case NUDGE_LEFT:
        p.hz = stepFreq(p.hz, -step);
        break;
    case NUDGE_RIGHT:
        p.hz = stepFreq(p.hz, step);
        break;
    case NUDGE_UP:
        p.radius = stepRadius(p.radius, step);
        break;
    case NUDGE_DOWN:
        p.radius = stepRadius(p.radius, -step);
        break;
    }
    return p;
}

PoleResonance poleResonance(Section s)
{
    // With the zeros at the origin the response is the poles' alone.
    Section poles = {s.poleHz, s.poleRadius, 0, 0};
    SectionCoefficients c = sectionCoefficients(poles);
    PoleResonance r;
    r.bandwidthHz = poleBandwidthHz(c);
    r.q = sectionPeak(c).hz / r.bandwidthHz;
    return r;
}

void dragReadout(Section s, int pole, char *buf, size_t size, double fs)
{
    float hz = pole ? s.poleHz : s.zeroHz, radius = pole ? s.poleRadius : s.zeroRadius;
    int n = snprintf(buf, size, "%.6g Hz  r %.7g", hzAtRate(hz, fs), radius);
    if (!pole || n < 0 || (size_t)n >= size)
        return;
    PoleResonance r = poleResonance(s);
    if (std::isnan(r.bandwidthHz))
        snprintf(buf + n, size - n, "  no resonance");
    else
        snprintf(buf + n, size - n, "  Q %.3g  BW %.4g Hz", r.q, hzAtRate(r.bandwidthHz, fs));
}
