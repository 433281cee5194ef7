// Both kinds of axis are worked in one coordinate, u: the frequency on a
// linear axis, its logarithm on a log one, so that a zoom is a scaling of
// u about the pointer and a pan a shift of u.
#include "freq_zoom.h"

#include <cmath>

static double toU(FreqAxisKind kind, double hz)
{
    return kind == AXIS_LOG ? log(hz) : hz;
}

static double fromU(FreqAxisKind kind, double u)
{
    return kind == AXIS_LOG ? exp(u) : u;
}

// The narrowest width in u about a range reaching hiHz.
static double narrowestU(FreqAxisKind kind, double hiHz)
{
    if (kind == AXIS_LOG)
        return log(kMinFreqRatio);
    double w = hiHz * (kMinFreqRatio - 1);
    return w > kMinLinearSpanHz ? w : kMinLinearSpanHz;
}

// lo..hi in u laid into whole: its width at most whole's and at least the
// narrowest, then shifted to lie inside.
static FreqAxis placed(FreqAxis whole, double lo, double hi)
{
    double wlo = toU(whole.kind, whole.lo), whi = toU(whole.kind, whole.hi);
    if (!(hi - lo < whi - wlo))
        return whole;
    double least = narrowestU(whole.kind, fromU(whole.kind, hi));
    if (hi - lo < least) {
        double middle = (lo + hi) / 2;
        lo = middle - least / 2;
        hi = middle + least / 2;
    }
    if (lo < wlo) {
        hi += wlo - lo;
        lo = wlo;
    }
    if (hi > whi) {
        lo -= hi - whi;
        hi = whi;
    }
    FreqAxis a = {whole.kind, lo <= wlo ? whole.lo : fromU(whole.kind, lo), hi >= whi ? whole.hi : fromU(whole.kind, hi),
                  whole.fs};
    return a;
}

FreqAxis zoomFreqAxis(FreqAxis axis, FreqAxis whole, double aboutHz, double factor)
{
    axis = keepFreqAxisWithin(axis, whole);
    double lo = toU(axis.kind, axis.lo), hi = toU(axis.kind, axis.hi);
    double about = aboutHz > axis.lo ? (aboutHz < axis.hi ? toU(axis.kind, aboutHz) : hi) : lo;
    if (!(factor > 0) || !std::isfinite(factor))
        return axis;
    double nlo = about + (lo - about) * factor, nhi = about + (hi - about) * factor;
    double least = narrowestU(axis.kind, fromU(axis.kind, nhi));
    if (nhi - nlo < least) {
        // Stopped at the narrowest, about the same point.
        double f = (about - lo) / (hi - lo);
        nlo = about - f * least;
        nhi = nlo + least;
    }
    return placed(whole, nlo, nhi);
}

FreqAxis panFreqAxis(FreqAxis axis, FreqAxis whole, double fraction)
{
    axis = keepFreqAxisWithin(axis, whole);
    if (!std::isfinite(fraction))
        return axis;
    double lo = toU(axis.kind, axis.lo), hi = toU(axis.kind, axis.hi);
    double by = fraction * (hi - lo);
    return placed(whole, lo + by, hi + by);
}

int freqAxisIsWhole(FreqAxis axis, FreqAxis whole)
{
    return axis.kind == whole.kind && axis.lo <= whole.lo && axis.hi >= whole.hi;
}

FreqAxis keepFreqAxisWithin(FreqAxis axis, FreqAxis whole)
{
    if (axis.kind != whole.kind || !(axis.lo < axis.hi) || (axis.kind == AXIS_LOG && !(axis.lo > 0)))
        return whole;
    // The whole axis's rate, whatever the one kept was made at.
    axis.fs = whole.fs;
    if (axis.lo >= whole.lo && axis.hi <= whole.hi)
        return axis;
    return placed(whole, toU(axis.kind, axis.lo), toU(axis.kind, axis.hi));
}
