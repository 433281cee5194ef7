#include "response_curve.h"

#include "rate.h"

#include <algorithm>
#include <cmath>

// Roots at 0 and 22050 Hz come out a rounding error past the ends.
static int onAxis(double *x)
{
    const double slack = 1e-9;
    if (!(*x >= -slack && *x <= 1 + slack))
        return 0;
    *x = *x < 0 ? 0 : *x > 1 ? 1 : *x;
    return 1;
}

int magnitudeDb(SectionCoefficients c, Peak peak, double gainDb, FreqAxis axis, int columns,
                CurvePoint out[kMaxCurvePoints])
{
    if (columns > kMaxCurveColumns)
        columns = kMaxCurveColumns;
    if (columns < 2)
        columns = 2;
    int n = 0;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        out[n++] = {x, sectionResponseAt(c, freqAtFraction(axis, x), axis.fs).db + gainDb, 0};
    }
    // Columns step over a narrow peak and a notch's exact bottom.
    double px = freqFraction(axis, peak.hz);
    if (onAxis(&px))
        out[n++] = {px, peak.db + gainDb, 0};
    SectionRoots roots = sectionRoots(c);
    for (const Root &z : roots.zeros) {
        double zx = freqFraction(axis, fabs(rootHzAt(z, axis.fs)));
        if (fabs(z.radius - 1) < 1e-6 && onAxis(&zx))
            out[n++] = {zx, -HUGE_VAL, 0};
    }
    std::stable_sort(out, out + n, [](const CurvePoint &a, const CurvePoint &b) { return a.x < b.x; });
    return n;
}

int magnitudeCurve(SectionCoefficients c, Peak peak, FreqAxis axis, DbAxis db, int columns,
                   CurvePoint out[kMaxCurvePoints])
{
    int n = magnitudeDb(c, peak, 0, axis, columns, out);
    for (int i = 0; i < n; i++)
        out[i].y = dbFraction(db, out[i].y);
    return n;
}

CurveExtent curveExtent(const CurvePoint *db, int n)
{
    CurveExtent e = {NAN, NAN, 0};
    for (int i = 0; i < n; i++) {
        double v = db[i].y;
        if (v == -HUGE_VAL)
            e.reachesMinusInf = 1;
        if (!std::isfinite(v))
            continue;
        if (!(v >= e.lowest))
            e.lowest = v;
        if (!(v <= e.highest))
            e.highest = v;
    }
    return e;
}

int offAxisRuns(const CurvePoint *db, int n, DbAxis axis, OffAxisRun out[kMaxOffAxisRuns])
{
    int runs = 0;
    int open = 0;  // 1 above, -1 below, 0 on the axis
    for (int i = 0; i < n; i++) {
        double v = db[i].y;
        int side = v > axis.top ? 1 : v < axis.bottom ? -1 : 0;
        if (side != 0 && side == open) {
            out[runs - 1].x1 = db[i].x;
        } else if (side != 0 && runs < kMaxOffAxisRuns) {
            out[runs++] = {db[i].x, db[i].x, side > 0};
            open = side;
        } else {
            open = 0;
        }
    }
    return runs;
}

double labelPlace(const CurvePoint *curve, int n, double x, double halfWidth, double height, int top)
{
    // How close the curve comes to the band from lo to lo + height.
    auto nearest = [&](double lo) {
        double d = HUGE_VAL;
        for (int i = 0; i < n; i++) {
            if (fabs(curve[i].x - x) > halfWidth)
                continue;
            double y = curve[i].y;
            double gap = y < lo ? lo - y : y > lo + height ? y - lo - height : 0;
            d = gap < d ? gap : d;
        }
        return d;
    };
    double high = 1 - height, low = 0;
    double first = top ? high : low, second = top ? low : high;
    // Clear by a label's height: no reason to move it.
    if (nearest(first) >= height || nearest(first) >= nearest(second))
        return first;
    return second;
}

static int overlap(const LetterBox &a, const LetterBox &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void placeLetters(const LetterBox (*places)[4], int n, int chosen[])
{
    for (int i = 0; i < n; i++) {
        chosen[i] = 0;
        for (int k = 0; k < 4; k++) {
            int clear = 1;
            for (int j = 0; j < i && clear; j++)
                clear = !overlap(places[i][k], places[j][chosen[j]]);
            if (clear) {
                chosen[i] = k;
                break;
            }
        }
    }
}

int phaseCurve(SectionCoefficients c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints])
{
    if (columns > kMaxCurveColumns)
        columns = kMaxCurveColumns;
    if (columns < 2)
        columns = 2;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        double deg = sectionResponseAt(c, freqAtFraction(axis, x), axis.fs).phaseDeg;
        double y = std::isnan(deg) ? 0.5 : (deg + 180) / 360;
        y = y < 0 ? 0 : y > 1 ? 1 : y;
        out[i] = {x, y, i > 0 && fabs(y - out[i - 1].y) > 0.5};
    }
    return columns;
}

static int clampColumns(int columns)
{
    return columns > kMaxCurveColumns ? kMaxCurveColumns : columns < 2 ? 2 : columns;
}

// The least and greatest delay over the columns, in samples.
static void delayRange(SectionCoefficients c, FreqAxis axis, int columns, double *lo, double *hi)
{
    columns = clampColumns(columns);
    *lo = INFINITY;
    *hi = -INFINITY;
    for (int i = 0; i < columns; i++) {
        double d = sectionGroupDelayAt(c, freqAtFraction(axis, (double)i / (columns - 1)), axis.fs);
        if (std::isfinite(d)) {
            *lo = std::min(*lo, d);
            *hi = std::max(*hi, d);
        }
    }
}

DelayAxis groupDelayAxis(SectionCoefficients c, FreqAxis axis, int columns)
{
    double lo, hi;
    delayRange(c, axis, columns, &lo, &hi);
    return delayAxis(lo, hi);
}

DelayAxis groupDelayAxisMs(SectionCoefficients c, FreqAxis axis, int columns)
{
    double lo, hi;
    delayRange(c, axis, columns, &lo, &hi);
    return delayAxisMs(lo, hi, axis.fs);
}

int groupDelayCurve(SectionCoefficients c, FreqAxis axis, DelayAxis delay, int columns,
                    CurvePoint out[kMaxCurvePoints])
{
    columns = clampColumns(columns);
    int n = 0, gap = 0;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        double d = sectionGroupDelayAt(c, freqAtFraction(axis, x), axis.fs);
        if (!std::isfinite(d)) {
            gap = 1;
            continue;
        }
        out[n++] = {x, delayFraction(delay, d), gap};
        gap = 0;
    }
    return n;
}

int frequencyMarkers(Section s, FreqAxis axis, Marker out[4])
{
    int n = 0;
    auto add = [&](double lineHzValue, int pole) {
        double hz = hzAtRate(lineHzValue, axis.fs);
        double x = freqFraction(axis, hz);
        if (onAxis(&x))
            out[n++] = {x, hz, pole};
    };
    if (s.poleRadius != 0)
        add(s.poleHz, 1);
    if (sectionHasFixedZeros(s)) {
        add(0, 0);
        add(kNyquistHz, 0);
    } else if (s.zeroRadius != 0) {
        add(s.zeroHz, 0);
    }
    return n;
}
