// What a request may be. First the inputs, each against the bound the
// section sets, at the request's rate. Then, near 0 Hz, near fs / 2, at a very high Q or slope or
// a very narrow band, the design's poles come within a float's rounding of
// the unit circle: the line would say radius 1, a filter that never dies
// away, or real poles. Such a request is refused with the input at fault
// and the nearest value of it that works, found by bisection on the
// formulas themselves.
#include "design_limits.h"

#include "analysis.h"
#include "constants.h"
#include "rate.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- the inputs -------------------------------------------------------------

Design refuseDesign(const char *format, ...)
{
    Design d;
    memset(&d, 0, sizeof d);
    va_list ap;
    va_start(ap, format);
    vsnprintf(d.reason, sizeof d.reason, format, ap);
    va_end(ap);
    return d;
}

// 0 with the refusal in *d when an input the type takes is not a number it
// can work with.
int checkInputs(const DesignRequest &r, const DesignKind &k, Design *d)
{
    double nyquist = r.fs / 2;
    if (!rateUsable(r.fs))
        *d = refuseDesign("The sample rate must be a number %s; %g Hz is not.", rateRangeText(), r.fs);
    else if (!std::isfinite(r.f0))
        *d = refuseDesign("f0 must be a finite number.");
    else if (!(r.f0 > 0 && r.f0 < nyquist))
        *d = refuseDesign("f0 must lie between 0 and %g Hz, both excluded; %g Hz does not.", nyquist, r.f0);
    else if (k.takesWidth && !std::isfinite(r.widthValue))
        *d = refuseDesign("%s must be a finite number.", r.width == WIDTH_Q ? "Q" : "The bandwidth");
    else if (k.takesWidth && r.width == WIDTH_BANDWIDTH_HZ && !(r.widthValue > 0))
        *d = refuseDesign("The bandwidth must be above 0; %g is not.", r.widthValue);
    else if (k.takesGain && !std::isfinite(r.gainDb))
        *d = refuseDesign("The gain must be a finite number of dB.");
    else if (k.takesSlope && !std::isfinite(r.slope))
        *d = refuseDesign("The slope must be a finite number.");
    else if (k.takesSlope && !(r.slope > 0))
        *d = refuseDesign("The slope must be above 0; %g is not.", r.slope);
    else
        return 1;
    return 0;
}

static Design widthTooLow(const DesignRequest &r, double lowest, const char *what)
{
    if (r.width == WIDTH_Q)
        return refuseDesign("A Q of %g gives real %s, and the section holds only conjugate pairs: Q must be above %.6g.",
                      r.widthValue, what, lowest);
    return refuseDesign("A bandwidth of %g Hz at %g Hz gives real %s, and the section holds only conjugate pairs: "
                  "it must be below %.6g Hz.",
                  r.widthValue, r.f0, what, lowest);
}

// alpha from Q or the bandwidth; 0 with the refusal in *d when the width
// would make the poles (or a boosting peak's zeros) real.
int widthAlpha(const DesignRequest &r, const DesignKind &k, Terms *t, Design *d)
{
    // Poles and zeros are real once alpha * spread reaches sin w0.
    double spread = fmax(t->A, 1 / t->A);
    const char *what = t->A > 1 ? "zeros" : "poles";
    int peaking = k.takesGain && t->A != 1;
    if (r.width == WIDTH_Q) {
        double lowest = spread / 2;
        if (!(r.widthValue > 0)) {
            *d = refuseDesign("Q must be above %.6g; %g is not.", lowest, r.widthValue);
            return 0;
        }
        if (!(r.widthValue > lowest)) {
            if (peaking)
                *d = refuseDesign("A peak of %+g dB needs a Q above %.6g: with Q %g its %s would be real, and the "
                            "section holds only conjugate pairs.",
                            r.gainDb, lowest, r.widthValue, what);
            else
                *d = widthTooLow(r, lowest, what);
            return 0;
        }
        t->alpha = t->sn / (2 * r.widthValue);
        return 1;
    }
    // The analog band-pass (and notch, peak, all-pass) has its band edges
    // where |1 - W^2| = W / Q; the bilinear transform puts those edges
    // exactly bw apart when alpha = tan(pi bw / fs).
    double widest = t->fs / kPi * atan(t->sn / spread);
    if (!(r.widthValue < widest)) {
        if (peaking)
            *d = refuseDesign("A peak of %+g dB at %g Hz must be narrower than %.6g Hz: %g Hz would make its "
                        "%s real, and the section holds only conjugate pairs.",
                        r.gainDb, r.f0, widest, r.widthValue, what);
        else
            *d = widthTooLow(r, widest, what);
        return 0;
    }
    t->alpha = tan(kPi * r.widthValue / t->fs);
    return 1;
}

// The shelf's alpha from its slope; 0 with the refusal in *d when no shelf
// of conjugate pairs has that slope at that gain.
int slopeAlpha(const DesignRequest &r, const DesignKind &kind, Terms *t, Design *d)
{
    const char *name = kind.name;
    double k = t->A + 1 / t->A;
    // k - 2 as a square, exactly 0 at 0 dB, where every slope is a shelf.
    double km2 = (sqrt(t->A) - 1 / sqrt(t->A)) * (sqrt(t->A) - 1 / sqrt(t->A));
    double arg = k / r.slope - km2;  // 1 / Q^2
    if (!(arg > 0)) {
        *d = refuseDesign("A %s with slope %g at %+g dB is steeper than a shelf can be: the slope must be below %.6g.",
                    name, r.slope, r.gainDb, k / km2);
        return 0;
    }
    if (!(arg < 4)) {
        *d = refuseDesign("A %s with slope %g at %+g dB has real poles and zeros, and the section holds only "
                    "conjugate pairs: the slope must be above %.6g.",
                    name, r.slope, r.gainDb, k / (k + 2));
        return 0;
    }
    t->alpha = t->sn / 2 * sqrt(arg);
    return 1;
}

// ---- poles on the unit circle -----------------------------------------------

// The viewer rounds a1 and a2 to float from the line's floats: a radius a
// hair below 1 can still give a2 = -1, or a1 on the triangle's edge, and
// that line is the filter every command then refuses.
int lineHolds(const Design &d)
{
    return d.ok && sectionStability(sectionCoefficients(d.line)) == STABLE;
}

static int holds(DesignRequest r, const DesignKind &k)
{
    return lineHolds(k.formula(r));
}

static double *input(DesignRequest *r, int which)
{
    return which == 0 ? &r->f0 : which == 1 ? &r->widthValue : &r->slope;
}

// Between bad, which fails, and good, which holds, in equal ratios: the
// value nearest bad that holds, as printed to digits. Rounding makes the
// edge ragged, so the printed value is tried, and moved further in until it
// holds, a little more each time.
static double boundary(DesignRequest r, const DesignKind &k, int which, double bad, double good, int digits)
{
    double *v = input(&r, which);
    for (int i = 0; i < 100 && fabs(log(good / bad)) > 1e-13; i++) {
        *v = sqrt(bad * good);
        if (holds(r, k))
            good = *v;
        else
            bad = *v;
    }
    double towards = good > bad ? 1 : -1;
    for (double nudge = 0; nudge < 1; nudge = nudge ? nudge * 2 : pow(10, -digits)) {
        char text[32];
        snprintf(text, sizeof text, "%.*g", digits, good * (1 + towards * nudge));
        *v = strtod(text, nullptr);
        if (holds(r, k))
            return *v;
    }
    return good;
}

// The first of the candidates for the input that holds with the rest of r
// as it is; 0 when none does.
static double firstThatHolds(DesignRequest r, const DesignKind &k, int which, const double *candidates, int n)
{
    for (int i = 0; i < n; i++) {
        *input(&r, which) = candidates[i];
        if (holds(r, k))
            return candidates[i];
    }
    return 0;
}

Design refuseRounding(DesignRequest r, const DesignKind &k)
{
    const char *name = k.name;
    const char *why = "round onto the unit circle in the viewer's float arithmetic, and the section would never "
                      "die away";
    // The width or the slope is at fault when the usual one works at this f0.
    if (k.takesWidth) {
        double usual[] = {1 / sqrt(2.0), 1, 3, 10};
        double bands[] = {r.f0 / 2, r.f0 / 10, r.f0 / 100};
        double good = r.width == WIDTH_Q ? firstThatHolds(r, k, 1, usual, 4) : firstThatHolds(r, k, 1, bands, 3);
        if (good > 0 && r.width == WIDTH_Q)
            return refuseDesign("With Q %g at %g Hz the poles of this %s %s: Q must be at most %.6g.", r.widthValue, r.f0,
                           name, why, boundary(r, k, 1, r.widthValue, good, 6));
        if (good > 0)
            return refuseDesign("With a bandwidth of %g Hz at %g Hz the poles of this %s %s: it must be at least %.6g Hz.",
                           r.widthValue, r.f0, name, why, boundary(r, k, 1, r.widthValue, good, 6));
    }
    if (k.takesSlope) {
        double usual[] = {1, 0.5};
        double good = firstThatHolds(r, k, 2, usual, 2);
        if (good > 0)
            return refuseDesign("With slope %g at %g Hz the poles of this %s %s: the slope must be at most %.6g.", r.slope,
                           r.f0, name, why, boundary(r, k, 2, r.slope, good, 6));
    }
    // Else f0, shown to nine digits: it may lie a hair from fs / 2.
    double scale = r.fs / kSampleRate;
    double middle[] = {1000 * scale, 100 * scale, 10000 * scale, 5000 * scale};
    double good = firstThatHolds(r, k, 0, middle, 4);
    if (good > 0)
        return refuseDesign("At %.12g Hz the poles of this %s %s: f0 must be at %s %.9g Hz.", r.f0, name, why,
                       r.f0 < good ? "least" : "most", boundary(r, k, 0, r.f0, good, 9));
    return refuseDesign("At %.12g Hz the poles of this %s %s.", r.f0, name, why);
}
