#include "cascade_curve.h"

#include "cascade_response.h"

#include <algorithm>
#include <cmath>

static int clampColumns(int columns)
{
    return columns > kMaxCurveColumns ? kMaxCurveColumns : columns < 2 ? 2 : columns;
}

// Roots at 0 Hz and at fs/2 come out a rounding error past the ends.
static int onAxis(double *x)
{
    const double slack = 1e-9;
    if (!(*x >= -slack && *x <= 1 + slack))
        return 0;
    *x = *x < 0 ? 0 : *x > 1 ? 1 : *x;
    return 1;
}

// The highest point near x (a fraction of the axis) within half a column
// either side, by golden sections on the chain's own response.
static CurvePoint peakNear(const Cascade &c, int first, int last, int withGain, FreqAxis axis, double x,
                           double halfColumn)
{
    const double g = (sqrt(5.0) - 1) / 2;
    double lo = x - halfColumn, hi = x + halfColumn;
    lo = lo < 0 ? 0 : lo;
    hi = hi > 1 ? 1 : hi;
    auto db = [&](double at) { return cascadePartResponse(c, first, last, withGain, freqAtFraction(axis, at)).db; };
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = db(x1), f2 = db(x2);
    // Thirty steps narrow half a column to a millionth of it: below a pixel by far.
    for (int it = 0; it < 30; it++) {
        if (f1 >= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = db(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = db(x2);
        }
    }
    CurvePoint p = {f1 >= f2 ? x1 : x2, f1 >= f2 ? f1 : f2, 0};
    return p;
}

// Sections first..last - 1 (the gain when withGain), a point a column, with
// the notches of their zeros on the circle put in, and, when peaks asks,
// the highest points near the highest column and near each pole's
// frequency, where a peak narrower than a column hides.
static int partDb(const Cascade &c, int first, int last, int withGain, int peaks, FreqAxis axis, int columns,
                  CurvePoint out[kMaxCurvePoints])
{
    columns = clampColumns(columns);
    int n = 0, top = 0;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        out[n++] = {x, cascadePartResponse(c, first, last, withGain, freqAtFraction(axis, x)).db, 0};
        if (out[i].y > out[top].y)
            top = i;
    }
    double halfColumn = 0.5 / (columns - 1);
    if (peaks && n < kMaxCurvePoints)
        out[n++] = peakNear(c, first, last, withGain, axis, out[top].x, halfColumn);
    for (int s = first; s < last && n < kMaxCurvePoints; s++) {
        CascadeSectionRoots r = cascadeSectionRoots(c.sections[s]);
        if (peaks && n < kMaxCurvePoints) {
            double px = freqFraction(axis, fabs(atan2(r.poles[0].im, r.poles[0].re)) / (2 * M_PI) * c.fs);
            if (onAxis(&px))
                out[n++] = peakNear(c, first, last, withGain, axis, px, halfColumn);
        }
        for (int j = 0; j < r.nZeros && n < kMaxCurvePoints; j++) {
            double radius = hypot(r.zeros[j].re, r.zeros[j].im);
            double zx = freqFraction(axis, fabs(atan2(r.zeros[j].im, r.zeros[j].re)) / (2 * M_PI) * c.fs);
            if (fabs(radius - 1) < 1e-6 && onAxis(&zx))
                out[n++] = {zx, -HUGE_VAL, 0};
        }
    }
    std::stable_sort(out, out + n, [](const CurvePoint &a, const CurvePoint &b) { return a.x < b.x; });
    return n;
}

int cascadeMagnitudeDb(const Cascade &c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints])
{
    return partDb(c, 0, c.count, 1, 1, axis, columns, out);
}

int sectionMagnitudeDb(const Cascade &c, int i, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints])
{
    return partDb(c, i, i + 1, 0, 0, axis, columns, out);
}

int cascadePhaseCurve(const Cascade &c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints])
{
    columns = clampColumns(columns);
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        double deg = cascadeResponse(c, freqAtFraction(axis, x)).phaseDeg;
        double y = std::isnan(deg) ? 0.5 : (deg + 180) / 360;
        y = y < 0 ? 0 : y > 1 ? 1 : y;
        out[i] = {x, y, i > 0 && fabs(y - out[i - 1].y) > 0.5};
    }
    return columns;
}

DelayAxis cascadeGroupDelayAxisMs(const Cascade &c, FreqAxis axis, int columns)
{
    columns = clampColumns(columns);
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < columns; i++) {
        double d = cascadeGroupDelay(c, freqAtFraction(axis, (double)i / (columns - 1)));
        if (std::isfinite(d)) {
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    }
    return delayAxisMs(lo, hi, c.fs);
}

int cascadeGroupDelayCurve(const Cascade &c, FreqAxis axis, DelayAxis delay, int columns,
                           CurvePoint out[kMaxCurvePoints])
{
    columns = clampColumns(columns);
    int n = 0, gap = 0;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        double d = cascadeGroupDelay(c, freqAtFraction(axis, x));
        if (!std::isfinite(d)) {
            gap = 1;
            continue;
        }
        out[n++] = {x, delayFraction(delay, d), gap};
        gap = 0;
    }
    return n;
}
