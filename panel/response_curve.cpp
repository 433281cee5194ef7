#include "response_curve.h"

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

int magnitudeCurve(SectionCoefficients c, Peak peak, FreqAxis axis, DbAxis db, int columns,
                   CurvePoint out[kMaxCurvePoints])
{
    if (columns > kMaxCurveColumns)
        columns = kMaxCurveColumns;
    if (columns < 2)
        columns = 2;
    int n = 0;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        out[n++] = {x, dbFraction(db, sectionResponse(c, freqAtFraction(axis, x)).db), 0};
    }
    // Columns step over a narrow peak and a notch's exact bottom.
    double px = freqFraction(axis, peak.hz);
    if (onAxis(&px))
        out[n++] = {px, dbFraction(db, peak.db), 0};
    SectionRoots roots = sectionRoots(c);
    for (const Root &z : roots.zeros) {
        double zx = freqFraction(axis, fabs(z.hz));
        if (fabs(z.radius - 1) < 1e-6 && onAxis(&zx))
            out[n++] = {zx, 0, 0};
    }
    std::stable_sort(out, out + n, [](const CurvePoint &a, const CurvePoint &b) { return a.x < b.x; });
    return n;
}

int phaseCurve(SectionCoefficients c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints])
{
    if (columns > kMaxCurveColumns)
        columns = kMaxCurveColumns;
    if (columns < 2)
        columns = 2;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        double deg = sectionResponse(c, freqAtFraction(axis, x)).phaseDeg;
        double y = std::isnan(deg) ? 0.5 : (deg + 180) / 360;
        y = y < 0 ? 0 : y > 1 ? 1 : y;
        out[i] = {x, y, i > 0 && fabs(y - out[i - 1].y) > 0.5};
    }
    return columns;
}

int frequencyMarkers(Section s, FreqAxis axis, Marker out[4])
{
    int n = 0;
    auto add = [&](double hz, int pole) {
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
