#include "scales.h"

#include <cmath>
#include <cstdio>

static double clamp01(double p)
{
    return p < 0 ? 0 : p > 1 ? 1 : p;
}

double freqFromPosition(double p)
{
    return kSliderLowHz * pow(kNyquistHz / kSliderLowHz, clamp01(p));
}

double positionFromFreq(double hz)
{
    if (!(hz > kSliderLowHz))
        return 0;
    return clamp01(log(hz / kSliderLowHz) / log(kNyquistHz / kSliderLowHz));
}

// The stretches of the radius slider, as (position, radius) at their joins.
static const double kP1 = 0.3, kP2 = 0.75, kP3 = 0.79;
static const double kPOne = 0.77;       // where radius 1 sits
static const double kNear = 1e-4;       // |r - 1| at the ends of the linear bit

double radiusFromPosition(double p)
{
    p = clamp01(p);
    if (p <= kP1)
        return 0.9 * p / kP1;
    if (p <= kP2)
        return 1 - pow(10, -1 - 3 * (p - kP1) / (kP2 - kP1));
    if (p <= kP3)
        return 1 + kNear * (p - kPOne) / (kP3 - kPOne);
    return 1 + pow(10, -4 + 3 * (p - kP3) / (1 - kP3));
}

double positionFromRadius(double r)
{
    if (!(r > 0))
        return 0;
    if (r <= 0.9)
        return kP1 * r / 0.9;
    if (r <= 1 - kNear)
        return kP1 + (kP2 - kP1) * (-log10(1 - r) - 1) / 3;
    if (r <= 1 + kNear)
        return kPOne + (kP3 - kPOne) * (r - 1) / kNear;
    if (r >= kRadiusMax)
        return 1;
    return kP3 + (1 - kP3) * (log10(r - 1) + 4) / 3;
}

static double roundSignificant(double v, int digits)
{
    if (v == 0 || !std::isfinite(v))
        return v;
    double scale = pow(10, digits - 1 - (int)floor(log10(fabs(v))));
    return round(v * scale) / scale;
}

double tidyFreq(double hz)
{
    return roundSignificant(hz, 4);
}

double tidyRadius(double r)
{
    if (r < 0.9)
        return round(r * 1000) / 1000;
    double d = roundSignificant(r - 1, 3);
    // Three figures of a distance under 1e-4 would be finer than the slider.
    if (fabs(d) < kNear)
        d = round(d * 1e6) / 1e6;
    return 1 + d;
}

// ---- axes -------------------------------------------------------------------

FreqAxis freqAxis(FreqAxisKind kind)
{
    FreqAxis a = {kind, kind == AXIS_LOG ? 20.0 : 0.0, kNyquistHz};
    return a;
}

double freqFraction(FreqAxis axis, double hz)
{
    if (axis.kind == AXIS_LINEAR)
        return (hz - axis.lo) / (axis.hi - axis.lo);
    if (!(hz > 0))
        return -1;
    return log(hz / axis.lo) / log(axis.hi / axis.lo);
}

double freqAtFraction(FreqAxis axis, double fraction)
{
    if (axis.kind == AXIS_LINEAR)
        return axis.lo + fraction * (axis.hi - axis.lo);
    return axis.lo * pow(axis.hi / axis.lo, fraction);
}

DbAxis dbAxis(double peakDb)
{
    // A pole on the circle peaks without bound; keep the labels printable.
    if (std::isnan(peakDb))
        peakDb = 0;
    if (peakDb > 400)
        peakDb = 400;
    if (peakDb < -400)
        peakDb = -400;
    DbAxis a;
    a.top = 10 * ceil((peakDb + 2) / 10);
    a.bottom = a.top - kDbSpan;
    return a;
}

double dbFraction(DbAxis axis, double db)
{
    if (std::isnan(db))
        return 0;
    double f = (db - axis.bottom) / (axis.top - axis.bottom);
    return f < 0 ? 0 : f > 1 ? 1 : f;
}

int freqTicks(FreqAxis axis, Tick out[kMaxTicks])
{
    int n = 0;
    if (axis.kind == AXIS_LINEAR) {
        for (int k = 0; k * 1000.0 <= axis.hi && n < kMaxTicks; k++)
            out[n++] = {k * 1000.0, k % 5 == 0};
        return n;
    }
    for (double decade = 10; decade <= axis.hi && n < kMaxTicks; decade *= 10)
        for (int m = 1; m <= 9 && n < kMaxTicks; m++) {
            double v = decade * m;
            if (v < axis.lo || v > axis.hi)
                continue;
            out[n++] = {v, m == 1 || m == 2 || m == 5};
        }
    return n;
}

int dbTicks(DbAxis axis, Tick out[kMaxTicks])
{
    int n = 0;
    for (double v = axis.bottom; v <= axis.top + 1e-9 && n < kMaxTicks; v += 10)
        out[n++] = {v, fmod(fabs(v), 20) < 1e-9};
    return n;
}

void formatHz(double hz, char *buf, int size)
{
    if (hz >= 1000)
        snprintf(buf, size, "%gk", hz / 1000);
    else
        snprintf(buf, size, "%g", hz);
}
