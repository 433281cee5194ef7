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

// Sections first..last - 1 (the gain when withGain), with the notches of
// their zeros on the circle and the peak put in.
static int partDb(const Cascade &c, int first, int last, int withGain, FreqAxis axis, int columns,
                  CurvePoint out[kMaxCurvePoints])
{
    columns = clampColumns(columns);
    int n = 0;
    for (int i = 0; i < columns; i++) {
        double x = (double)i / (columns - 1);
        out[n++] = {x, cascadePartResponse(c, first, last, withGain, freqAtFraction(axis, x)).db, 0};
    }
    CascadePeak peak = cascadePartPeak(c, first, last, withGain);
    double px = freqFraction(axis, peak.hz);
    if (onAxis(&px))
        out[n++] = {px, peak.db, 0};
    for (int s = first; s < last && n < kMaxCurvePoints; s++) {
        CascadeSectionRoots r = cascadeSectionRoots(c.sections[s]);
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
    return partDb(c, 0, c.count, 1, axis, columns, out);
}

int sectionMagnitudeDb(const Cascade &c, int i, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints])
{
    return partDb(c, i, i + 1, 0, axis, columns, out);
}
