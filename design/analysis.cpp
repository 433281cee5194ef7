// Every response here is of the coefficients as the viewer rounds them to
// float, evaluated in double. Near 0 Hz a factor 1 + c1 z^-1 + c2 z^-2 with
// roots close to z = 1 is a small difference of numbers near 4; written in
// s = sin^2(w/2),
//   |1 + c1 e^-jw + c2 e^-2jw|^2 = (1 + c1 + c2)^2 - 4 s (c1 (1 + c2) + 4 c2) + 16 c2 s^2,
// and the differences 1 + c1 + c2 and c1 (1 + c2) + 4 c2 of float inputs are
// exact in double, so the small result keeps its digits. The same with
// u = cos^2(w/2) and -c1 serves near 22050 Hz.
#include "analysis.h"

#include "filter.h"
#include "constants.h"
#include "rate.h"

#include <cmath>
#include <cstdio>

int sectionUsable(Section s, char *why, size_t size)
{
    const float fields[] = {s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius};
    const char *names[] = {"the pole frequency", "the pole radius", "the zero frequency", "the zero radius"};
    for (int i = 0; i < 4; i++)
        if (!std::isfinite(fields[i])) {
            snprintf(why, size, "%s is %s", names[i], std::isnan(fields[i]) ? "not a number" : "infinite");
            return 0;
        }
    SectionCoefficients c = sectionCoefficients(s);
    if (!std::isfinite(c.a1) || !std::isfinite(c.a2)) {
        snprintf(why, size, "a pole radius of %g puts a1 and a2 beyond a float", (double)s.poleRadius);
        return 0;
    }
    if (!std::isfinite(c.b1) || !std::isfinite(c.b2)) {
        snprintf(why, size, "a zero radius of %g puts b1 and b2 beyond a float", (double)s.zeroRadius);
        return 0;
    }
    return 1;
}

SectionCoefficients sectionCoefficients(Section s)
{
    Coeffs a = poleCoefficients(s.poleHz, s.poleRadius);
    Coeffs b = sectionHasFixedZeros(s) ? fixedZeroCoefficients() : zeroCoefficients(s.zeroHz, s.zeroRadius);
    SectionCoefficients c = {a.c1, a.c2, b.c1, b.c2};
    return c;
}

TransferFunction transferFunction(SectionCoefficients c)
{
    TransferFunction t = {{1, c.b1, c.b2}, {1, -(double)c.a1, -(double)c.a2}};
    return t;
}

// A root's angle as the frequency the viewer would place it at.
static double angleHz(double angle)
{
    return angle / kTwoPi * kSampleRate;
}

static Root makeRoot(double re, double im, double radius)
{
    double angle = atan2(im, re);
    Root r = {re, im, radius, angle, angleHz(angle)};
    return r;
}

// Roots of z^2 + c1 z + c2.
static void pairRoots(double c1, double c2, Root out[2])
{
    double disc = c1 * c1 - 4 * c2;
    if (disc < 0) {
        double re = -c1 / 2, im = sqrt(-disc) / 2, radius = sqrt(c2);
        out[0] = makeRoot(re, im, radius);
        out[1] = makeRoot(re, -im, radius);
        return;
    }
    // The larger root by the usual formula, the other from the product, so
    // neither loses digits to cancellation.
    double q = -(c1 + copysign(sqrt(disc), c1)) / 2;
    double x1 = q, x2 = q != 0 ? c2 / q : 0;
    if (x2 > x1) {
        double t = x1;
        x1 = x2;
        x2 = t;
    }
    out[0] = makeRoot(x1, 0, fabs(x1));
    out[1] = makeRoot(x2, 0, fabs(x2));
}

SectionRoots sectionRoots(SectionCoefficients c)
{
    SectionRoots r;
    pairRoots(-(double)c.a1, -(double)c.a2, r.poles);
    pairRoots(c.b1, c.b2, r.zeros);
    return r;
}

// The stability triangle of z^2 + c1 z + c2: both roots inside the unit
// circle exactly when |c2| < 1 and |c1| < 1 + c2; its closure holds the
// polynomials with no root outside. NaN falls through to unstable.
Stability sectionStability(SectionCoefficients c)
{
    double c1 = -(double)c.a1, c2 = -(double)c.a2;
    if (fabs(c2) < 1 && fabs(c1) < 1 + c2)
        return STABLE;
    if (fabs(c2) <= 1 && fabs(c1) <= 1 + c2)
        return ON_UNIT_CIRCLE;
    return UNSTABLE;
}

const char *stabilityName(Stability s)
{
    switch (s) {
    case STABLE:
        return "stable";
    case ON_UNIT_CIRCLE:
        return "on the unit circle";
    case UNSTABLE:
        break;
    }
    return "unstable";
}

// sin and cos of half the angle of hz, each from an argument that is exact
// at its own end, so that 0 Hz and 22050 Hz give exact zeros.
struct HalfAngle {
    double s;     // sin^2(w/2)
    double u;     // cos^2(w/2)
    double sinw;
};

static HalfAngle halfAngle(double hz)
{
    double sh = sin(kPi * hz / kSampleRate);
    double ch = sin(kPi * (kNyquistHz - hz) / kSampleRate);
    HalfAngle h = {sh * sh, ch * ch, 2 * sh * ch};
    return h;
}

// |1 + c1 e^-jw + c2 e^-2jw|^2 in whichever of the two forms keeps its digits.
static double factorPower(double c1, double c2, HalfAngle h)
{
    double p;
    if (h.s <= h.u) {
        double k = 1 + c1 + c2;
        p = k * k - 4 * h.s * (c1 * (1 + c2) + 4 * c2) + 16 * c2 * h.s * h.s;
    } else {
        double k = 1 - c1 + c2;
        p = k * k - 4 * h.u * (-c1 * (1 + c2) + 4 * c2) + 16 * c2 * h.u * h.u;
    }
    return p > 0 ? p : 0;  // a rounding below a true zero
}

// The angle of 1 + c1 e^-jw + c2 e^-2jw, from real and imaginary parts in
// the same two forms.
static double factorAngle(double c1, double c2, HalfAngle h)
{
    double re, im;
    if (h.s <= h.u) {
        re = (1 + c1 + c2) - 2 * h.s * (c1 + 4 * c2 * (1 - h.s));
        im = -h.sinw * ((c1 + 2 * c2) - 4 * c2 * h.s);
    } else {
        re = (1 - c1 + c2) + 2 * h.u * (c1 - 4 * c2 * (1 - h.u));
        im = -h.sinw * ((c1 - 2 * c2) + 4 * c2 * h.u);
    }
    return atan2(im, re);
}

ResponsePoint sectionResponse(SectionCoefficients c, double hz)
{
    HalfAngle h = halfAngle(hz);
    double zeros = factorPower(c.b1, c.b2, h);
    double poles = factorPower(-(double)c.a1, -(double)c.a2, h);
    double phase = factorAngle(c.b1, c.b2, h) - factorAngle(-(double)c.a1, -(double)c.a2, h);
    if (phase > kPi)
        phase -= 2 * kPi;
    else if (phase <= -kPi)
        phase += 2 * kPi;
    ResponsePoint p = {10 * log10(zeros / poles), phase * 180 / kPi};
    return p;
}

double biquadResponseDb(const double b[3], const double a[3], double hz)
{
    HalfAngle h = halfAngle(hz);
    return 20 * log10(fabs(b[0])) + 10 * log10(factorPower(b[1] / b[0], b[2] / b[0], h) / factorPower(a[1], a[2], h));
}

// One root's share, in h = sin^2((w - t) / 2) so that a root on the unit
// circle gives 2h / 4h, 1/2 exactly, however close w comes to t.
static double rootDelay(Root root, double hz)
{
    double r = root.radius;
    // From the angle, not root.hz, which is in the viewer's own 2 pi.
    double half = sin(kPi * (hz / kSampleRate) - root.angle / 2);
    double h = half * half;
    double den = (1 - r) * (1 - r) + 4 * r * h;
    if (den == 0)
        return NAN;
    return (r * (r - 1) + 2 * r * h) / den;
}

double sectionGroupDelay(SectionCoefficients c, double hz)
{
    SectionRoots roots = sectionRoots(c);
    return rootDelay(roots.zeros[0], hz) + rootDelay(roots.zeros[1], hz) - rootDelay(roots.poles[0], hz) -
           rootDelay(roots.poles[1], hz);
}

// The roots in [0, 1] of q2 x^2 + q1 x + q0, at most two.
static int unitRoots(long double q2, long double q1, long double q0, long double out[2])
{
    long double x[2];
    int n = 0;
    if (q2 == 0) {
        if (q1 != 0)
            x[n++] = -q0 / q1;
    } else {
        long double disc = q1 * q1 - 4 * q2 * q0;
        if (disc >= 0) {
            long double t = -(q1 + copysignl(sqrtl(disc), q1)) / 2;
            x[n++] = t / q2;
            if (t != 0)
                x[n++] = q0 / t;
        }
    }
    int m = 0;
    for (int i = 0; i < n; i++)
        if (x[i] >= 0 && x[i] <= 1)
            out[m++] = x[i];
    return m;
}

// Where d/dx of N(x)/D(x) vanishes, N and D being the zeros' and the poles'
// power as quadratics in x = sin^2(w/2) (sign +1) or cos^2(w/2) (sign -1).
static int turningPoints(SectionTerms c, int sign, long double out[2])
{
    long double b1 = sign * (long double)c.b1, b2 = c.b2;
    long double c1 = -sign * (long double)c.a1, c2 = -(long double)c.a2;
    long double n0 = (1 + b1 + b2) * (1 + b1 + b2), n1 = -4 * (b1 * (1 + b2) + 4 * b2), n2 = 16 * b2;
    long double d0 = (1 + c1 + c2) * (1 + c1 + c2), d1 = -4 * (c1 * (1 + c2) + 4 * c2), d2 = 16 * c2;
    return unitRoots(n2 * d1 - n1 * d2, 2 * (n2 * d0 - n0 * d2), n1 * d0 - n0 * d1, out);
}

static double hzOfS(double s)
{
    return kSampleRate / kPi * asin(sqrt(s));
}

static double hzOfU(double u)
{
    return kNyquistHz - kSampleRate / kPi * asin(sqrt(u));
}

// The zeros' power over the poles' at hz, in dB, in the forms above.
static double termsDb(SectionTerms c, double hz)
{
    HalfAngle h = halfAngle(hz);
    return 10 * log10(factorPower(c.b1, c.b2, h) / factorPower(-c.a1, -c.a2, h));
}

Peak sectionPeak(SectionCoefficients c)
{
    return termsPeak({c.a1, c.a2, c.b1, c.b2});
}

// The candidates of termsPeak evaluated where they are found, in the
// half-angle variables themselves, with no angle or logarithm: a ramp asks
// for this every sample.
double termsPeakGain(SectionTerms c)
{
    HalfAngle at[6] = {{0, 1, 0}, {1, 0, 0}};
    int n = 2;
    long double x[2];
    int m = turningPoints(c, 1, x);
    for (int i = 0; i < m; i++)
        at[n++] = {(double)x[i], (double)(1 - x[i]), 0};
    m = turningPoints(c, -1, x);
    for (int i = 0; i < m; i++)
        at[n++] = {(double)(1 - x[i]), (double)x[i], 0};
    double best = 0;
    for (int i = 0; i < n; i++) {
        double power = factorPower(c.b1, c.b2, at[i]) / factorPower(-c.a1, -c.a2, at[i]);
        if (power > best)
            best = power;
    }
    return sqrt(best);
}

// Less than this above a response's end is no peak of its own.
static const double kFlatPeakDb = 1e-3;

Peak termsPeak(SectionTerms c)
{
    // The ends, then every turning point found from either end; the first
    // of equal highs wins, so a flat response peaks at 0 Hz.
    double candidates[6] = {0, kNyquistHz};
    int n = 2;
    long double x[2];
    int m = turningPoints(c, 1, x);
    for (int i = 0; i < m; i++)
        candidates[n++] = hzOfS((double)x[i]);
    m = turningPoints(c, -1, x);
    for (int i = 0; i < m; i++)
        candidates[n++] = hzOfU((double)x[i]);
    double db[6];
    double highest = NAN;
    for (int i = 0; i < n; i++) {
        db[i] = termsDb(c, candidates[i]);
        if (std::isnan(highest) || db[i] > highest)
            highest = db[i];
    }
    // A response flat at an end (a Butterworth low-pass at 0 Hz, a shelf at
    // 22050 Hz) has turning points where the float coefficients ripple a
    // hair above it: the end, where the design's maximum lies, is its peak.
    int at = 0;
    while (at < n - 1 && !(db[at] >= highest - kFlatPeakDb))
        at++;
    Peak p = {candidates[at], db[at]};
    return p;
}

// The poles' power is 16 c2 (x - x*)^2 + sin^2(theta) (1 - r^2)^2 in either
// half-angle variable; the minimum is written as (4 c2 - c1^2)(1 - c2)^2 / (4 c2),
// whose factors are exact differences of the float inputs.
double poleBandwidthHz(SectionCoefficients c)
{
    double c1 = -(double)c.a1, c2 = -(double)c.a2;
    if (!(c2 > 0))
        return NAN;
    double least = (4 * c2 - c1 * c1) * (1 - c2) * (1 - c2) / (4 * c2);
    if (!(least >= 0))
        return NAN;
    double half = sqrt(least / (16 * c2));
    double sStar = (c1 * (1 + c2) + 4 * c2) / (8 * c2);
    double uStar = (-c1 * (1 + c2) + 4 * c2) / (8 * c2);
    if (sStar <= uStar) {
        if (!(sStar - half > 0 && sStar + half < 1))
            return NAN;
        return hzOfS(sStar + half) - hzOfS(sStar - half);
    }
    if (!(uStar - half > 0 && uStar + half < 1))
        return NAN;
    return hzOfU(uStar - half) - hzOfU(uStar + half);
}

// ---- at a rate --------------------------------------------------------------

ResponsePoint sectionResponseAt(SectionCoefficients c, double hz, double fs)
{
    return sectionResponse(c, lineHz(hz, fs));
}

double sectionGroupDelayAt(SectionCoefficients c, double hz, double fs)
{
    return sectionGroupDelay(c, lineHz(hz, fs));
}

Peak sectionPeakAt(SectionCoefficients c, double fs)
{
    Peak p = sectionPeak(c);
    p.hz = hzAtRate(p.hz, fs);
    return p;
}

double poleBandwidthAt(SectionCoefficients c, double fs)
{
    return hzAtRate(poleBandwidthHz(c), fs);
}

double rootHzAt(Root root, double fs)
{
    return hzAtRate(root.hz, fs);
}
