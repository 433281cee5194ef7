#include "scales.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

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
// Either side of kPOne, radius 1: two slider steps, so that five positions,
// a few pixels of a drag, land on it.
static const double kDetent = 2.0 / 400;

double radiusFromPosition(double p)
{
    p = clamp01(p);
    if (p <= kP1)
        return 0.9 * p / kP1;
    if (p <= kP2)
        return 1 - pow(10, -1 - 3 * (p - kP1) / (kP2 - kP1));
    // Positions a rounding error off the detent's ends still count.
    if (fabs(p - kPOne) <= kDetent * (1 + 1e-9))
        return 1;
    if (p < kPOne)
        return 1 - kNear * (kPOne - kDetent - p) / (kPOne - kDetent - kP2);
    if (p <= kP3)
        return 1 + kNear * (p - kPOne - kDetent) / (kP3 - kPOne - kDetent);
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
    if (r == 1)
        return kPOne;
    if (r < 1)
        return kPOne - kDetent - (kPOne - kDetent - kP2) * (1 - r) / kNear;
    if (r <= 1 + kNear)
        return kPOne + kDetent + (kP3 - kPOne - kDetent) * (r - 1) / kNear;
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

FreqAxis freqAxis(FreqAxisKind kind, double fs)
{
    // A rate so slow that 20 Hz is past half of it starts its log axis lower.
    double low = fs / 2 > 200 ? 20.0 : fs / 200;
    FreqAxis a = {kind, kind == AXIS_LOG ? low : 0.0, fs / 2, fs};
    return a;
}

FreqAxis freqAxisShowing(FreqAxisKind kind, const double *hz, int n, double fs)
{
    FreqAxis a = freqAxis(kind, fs);
    if (kind != AXIS_LOG)
        return a;
    // A mark within a quarter of the end would sit on the frame.
    double lowest = a.lo * 1.25;
    for (int i = 0; i < n; i++)
        if (hz[i] > 0 && hz[i] < lowest)
            lowest = hz[i];
    if (lowest >= a.lo * 1.25)
        return a;
    double want = lowest / 1.5;
    if (want < kLowestAxisHz) {
        a.lo = kLowestAxisHz;
        return a;
    }
    double step = pow(10, floor(log10(want)));
    // The 1-2-5 value at or below want within its decade.
    double lo = want >= 5 * step ? 5 * step : want >= 2 * step ? 2 * step : step;
    a.lo = lo < kLowestAxisHz ? kLowestAxisHz : lo;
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

double niceStepAbove(double x)
{
    double p = pow(10, floor(log10(x)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= x * (1 - 1e-12))
            return m * p;
    return 10 * p;
}

static DbAxis spanWithin(DbAxis a, double keep)
{
    double span = a.top - a.bottom;
    double want = span < kMinDbSpan ? kMinDbSpan : span > kMaxDbSpan ? kMaxDbSpan : span;
    if (want != span) {
        double f = (keep - a.bottom) / span;
        a.bottom = keep - f * want;
        a.top = a.bottom + want;
    }
    return a;
}

DbAxis autoDbAxis(double lowestDb, double highestDb, int reachesMinusInf)
{
    if (!std::isfinite(highestDb))
        highestDb = std::isfinite(lowestDb) ? lowestDb : 0;
    if (!std::isfinite(lowestDb) || reachesMinusInf)
        lowestDb = highestDb - kDbSpan;
    if (lowestDb > highestDb)
        lowestDb = highestDb;
    if (highestDb - lowestDb > kMaxDbSpan)
        lowestDb = highestDb - kMaxDbSpan;
    double span = highestDb - lowestDb;
    if (span < kMinDbSpan) {
        double middle = (highestDb + lowestDb) / 2;
        lowestDb = middle - kMinDbSpan / 2;
        highestDb = middle + kMinDbSpan / 2;
        span = kMinDbSpan;
    }
    // Room enough that the curve stays off the frame.
    double half = niceStepAbove(span / 5) / 2;
    DbAxis a;
    a.top = half * ceil((highestDb + span * 0.03) / half);
    a.bottom = reachesMinusInf ? half * floor(lowestDb / half) : half * floor((lowestDb - span * 0.03) / half);
    return a;
}

DbAxis zoomDbAxis(DbAxis axis, double aboutDb, double factor)
{
    DbAxis a = {aboutDb + (axis.top - aboutDb) * factor, aboutDb + (axis.bottom - aboutDb) * factor};
    return spanWithin(a, aboutDb);
}

DbAxis panDbAxis(DbAxis axis, double byDb)
{
    DbAxis a = {axis.top + byDb, axis.bottom + byDb};
    return a;
}

double dbFraction(DbAxis axis, double db)
{
    if (std::isnan(db))
        return 0;
    double f = (db - axis.bottom) / (axis.top - axis.bottom);
    return f < 0 ? 0 : f > 1 ? 1 : f;
}

// Labelled every step, with a tick every fifth of it (every quarter of a
// 2) between, over lo..hi: a zoomed axis, where a decade's 1-2-5 are too
// far apart to label it.
static int steppedTicks(double lo, double hi, double step, Tick out[kMaxTicks])
{
    double mantissa = step / pow(10, floor(log10(step) + 1e-9));
    double minor = step / (fabs(mantissa - 2) < 1e-6 ? 4 : 5);
    int n = 0;
    for (double k = ceil(lo / minor - 1e-9); k * minor <= hi + minor * 1e-9 && n < kMaxTicks; k++) {
        double v = k * minor, steps = v / step;
        out[n++] = {v, fabs(steps - round(steps)) < 1e-6};
    }
    return n;
}

int freqTicks(FreqAxis axis, Tick out[kMaxTicks])
{
    if (axis.kind == AXIS_LINEAR)
        return steppedTicks(axis.lo, axis.hi, niceStepAbove((axis.hi - axis.lo) / 5), out);
    int n = 0, labelled = 0;
    for (double decade = pow(10, floor(log10(axis.lo) + 1e-9)); decade <= axis.hi && n < kMaxTicks; decade *= 10)
        for (int m = 1; m <= 9 && n < kMaxTicks; m++) {
            double v = decade * m;
            if (v < axis.lo * (1 - 1e-9) || v > axis.hi)
                continue;
            out[n++] = {v, m == 1 || m == 2 || m == 5};
            labelled += out[n - 1].labelled;
        }
    if (labelled >= 3)
        return n;
    return steppedTicks(axis.lo, axis.hi, niceStepAbove((axis.hi - axis.lo) / 5), out);
}

int dbTicks(DbAxis axis, Tick out[kMaxTicks])
{
    int n = 0;
    double span = axis.top - axis.bottom;
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    double step = niceStepAbove(span / 5), half = step / 2;
    for (double k = ceil(axis.bottom / half - 1e-9); k * half <= axis.top + 1e-9 * span && n < kMaxTicks; k++) {
        double v = k * half;
        double steps = v / step;
        out[n++] = {v == 0 ? 0 : v, fabs(steps - round(steps)) < 1e-6};
    }
    return n;
}

void formatDbTick(double db, char *buf, int size)
{
    snprintf(buf, size, "%g", fabs(db) < 1e-9 ? 0.0 : db);
}

void fitTickLabels(const double *x, const double *width, const int *major, int n, double gap, int *keep)
{
    for (int i = 0; i < n; i++)
        keep[i] = 0;
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < n; i++) {
            if (keep[i] || (pass == 0 && !major[i]))
                continue;
            int clear = 1;
            for (int k = 0; k < n && clear; k++)
                if (keep[k] && fabs(x[k] - x[i]) < (width[k] + width[i]) / 2 + gap)
                    clear = 0;
            keep[i] = clear;
        }
}

void formatHz(double hz, char *buf, int size)
{
    if (hz >= 1000)
        snprintf(buf, size, "%gk", hz / 1000);
    else
        snprintf(buf, size, "%g", hz);
}

// lo..hi widened to whole ticks, at least minSpan tall.
static DelayAxis tidyDelayAxis(double lo, double hi, double minSpan)
{
    if (!(std::isfinite(lo) && std::isfinite(hi) && lo <= hi)) {
        lo = 0;
        hi = minSpan;
    }
    // A pole on the circle has no bound either; keep the labels printable.
    lo = lo < -1e9 * minSpan ? -1e9 * minSpan : lo;
    hi = hi > 1e9 * minSpan ? 1e9 * minSpan : hi;
    double span = hi - lo < minSpan ? minSpan : hi - lo;
    double unit = pow(10, floor(log10(span / 4)));
    double step = unit;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (span / (m * unit) <= 8) {
            step = m * unit;
            break;
        }
    DelayAxis a;
    a.step = step;
    a.bottom = step * floor(lo / step);
    a.top = step * ceil(hi / step);
    if (a.top - a.bottom < minSpan * (1 - 1e-12))
        a.top = a.bottom + step * ceil(minSpan / step - 1e-9);
    return a;
}

DelayAxis delayAxis(double lo, double hi)
{
    return tidyDelayAxis(lo, hi, 1);
}

DelayAxis delayAxisMs(double lo, double hi, double fs)
{
    double perSample = 1000 / fs;
    return tidyDelayAxis(lo * perSample, hi * perSample, perSample);
}

DelayAxis delayAxisInSamples(DelayAxis ms, double fs)
{
    DelayAxis a = {ms.bottom * fs / 1000, ms.top * fs / 1000, ms.step * fs / 1000};
    return a;
}

double delayFraction(DelayAxis axis, double samples)
{
    double f = (samples - axis.bottom) / (axis.top - axis.bottom);
    return f < 0 ? 0 : f > 1 ? 1 : f;
}

int delayTicks(DelayAxis axis, Tick out[kMaxTicks])
{
    int n = 0;
    for (int k = 0; n < kMaxTicks; k++) {
        double v = axis.bottom + k * axis.step;
        if (v > axis.top + axis.step * 1e-9)
            break;
        out[n++] = {fabs(v) < axis.step * 1e-9 ? 0 : v, 1};
    }
    return n;
}
