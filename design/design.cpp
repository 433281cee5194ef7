// The cookbook's biquads (R. Bristow-Johnson, "Cookbook formulae for audio
// EQ biquad filter coefficients"), w0 = 2 pi f0 / fs with the true pi.
// Each design's numerator and denominator are made monic and each factor
// 1 + c1 z^-1 + c2 z^-2 becomes a pair by inverting the viewer's own angle
// formula, so the viewer's arithmetic gives the factor back to float
// rounding. The section has no gain term; Design.gain is what it leaves out.
// The pairs' angles are the design's at its rate; the line writes them in
// the viewer's 44100 Hz (rate.h), and Design.poleHz and zeroHz say them at
// the design's own rate.
//
// A type is one row of kDesigns and one function below that computes its
// biquad from the cookbook's terms. makeDesign checks the inputs the row
// says the type takes and works out the terms (design_limits.cpp); the
// type's function gives the biquad, and split turns it into the section's
// pairs. A design whose poles round onto the unit circle is refused with
// the range that works (design_limits.cpp too).
#include "design.h"

#include "analysis.h"

#include "constants.h"
#include "design_limits.h"
#include "matched.h"
#include "rate.h"
#include "table.h"

#include <cmath>
#include <cstring>

// ---- the cookbook's terms ---------------------------------------------------

// The cookbook's six numbers, in its own sign convention:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct Biquad {
    double b0, b1, b2, a0, a1, a2;
};

// Where a design's zeros go: placed exactly where the design knows them,
// since the numerator's roots would only round to them, or else found from
// the numerator.
struct ZeroPair {
    int placed;
    double hz;
    float radius;
};

static const ZeroPair kZerosOfNumerator = {0, 0, 0};
static const ZeroPair kZerosAtOrigin = {1, 0, 0};
static const ZeroPair kFixedZeros = {1, -1, -1};        // the viewer's -1 -1: z = 1 and z = -1
static const ZeroPair kZerosAtDc = {1, 0, 1};           // double, at z = 1
static const ZeroPair kZerosAtNyquist = {1, kNyquistHz, 1};  // double, at z = -1

int pairFromFactor(double c1, double c2, double *hz, double *radius)
{
    if (c1 == 0 && c2 == 0) {
        *hz = 0;
        *radius = 0;
        return 1;
    }
    if (!(c2 > 0 && c1 * c1 <= 4 * c2))
        return 0;
    double r = sqrt(c2);
    double x = -c1 / (2 * r);
    // Only a rounding can push a double root past +-1.
    x = x > 1 ? 1 : x < -1 ? -1 : x;
    // The viewer forms its angle as freq / 44100 * kTwoPi.
    *hz = acos(x) / kTwoPi * kSampleRate;
    *radius = r;
    return 1;
}

// The design of a biquad: made monic, its denominator and numerator each
// one of the section's pairs. The checks before it make every design's
// poles a conjugate pair, so poles that come out real have rounded so:
// refused with no reason yet, for makeDesign to find the true one.
static Design split(Biquad q, ZeroPair zeros)
{
    Design d;
    memset(&d, 0, sizeof d);
    d.b[0] = q.b0 / q.a0;
    d.b[1] = q.b1 / q.a0;
    d.b[2] = q.b2 / q.a0;
    d.a[0] = 1;
    d.a[1] = q.a1 / q.a0;
    d.a[2] = q.a2 / q.a0;
    d.gain = d.b[0];
    double hz, radius;
    if (!pairFromFactor(d.a[1], d.a[2], &hz, &radius)) {
        memset(&d, 0, sizeof d);
        return d;
    }
    d.poleHz = hz;
    d.line.poleHz = (float)hz;
    d.line.poleRadius = (float)radius;
    if (zeros.placed) {
        hz = zeros.hz;
        radius = zeros.radius;
    } else if (!pairFromFactor(q.b1 / q.b0, q.b2 / q.b0, &hz, &radius)) {
        return refuseDesign("The zeros of this design are real; the section holds only a conjugate pair.");
    }
    d.zeroHz = hz;
    d.line.zeroHz = (float)hz;
    d.line.zeroRadius = (float)radius;
    d.ok = 1;
    return d;
}

// ---- one function a type ----------------------------------------------------

// The band-pass's poles over zeros at the origin, 0 dB at f0: e^jw0 times
// the denominator there is 2j alpha sin w0.
static Design resonator(const Terms &t)
{
    return split({2 * t.alpha * t.sn, 0, 0, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kZerosAtOrigin);
}

// Constant 0 dB peak.
static Design bandpass(const Terms &t)
{
    return split({t.alpha, 0, -t.alpha, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kFixedZeros);
}

static Design notch(const Terms &t)
{
    return split({1, -2 * t.cs, 1, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kZerosOfNumerator);
}

static Design lowpass(const Terms &t)
{
    return split({t.omc / 2, t.omc, t.omc / 2, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kZerosAtNyquist);
}

static Design highpass(const Terms &t)
{
    return split({t.opc / 2, -t.opc, t.opc / 2, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kZerosAtDc);
}

static Design allpass(const Terms &t)
{
    return split({1 - t.alpha, -2 * t.cs, 1 + t.alpha, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kZerosOfNumerator);
}

static Design peak(const Terms &t)
{
    double A = t.A, alpha = t.alpha;
    return split({1 + alpha * A, -2 * t.cs, 1 - alpha * A, 1 + alpha / A, -2 * t.cs, 1 - alpha / A},
                 kZerosOfNumerator);
}

// The high shelf is the low shelf with cos w0 negated and z^-1 too.
static Design shelf(const Terms &t, double c, double sign)
{
    double A = t.A;
    double ra = 2 * sqrt(A) * t.alpha;
    return split({A * ((A + 1) - (A - 1) * c + ra), sign * 2 * A * ((A - 1) - (A + 1) * c),
                  A * ((A + 1) - (A - 1) * c - ra), (A + 1) + (A - 1) * c + ra, sign * -2 * ((A - 1) + (A + 1) * c),
                  (A + 1) + (A - 1) * c - ra},
                 kZerosOfNumerator);
}

static Design lowshelf(const Terms &t)
{
    return shelf(t, t.cs, 1);
}

static Design highshelf(const Terms &t)
{
    return shelf(t, -t.cs, -1);
}

// The corner of the blocker where its poles reach the origin: above it
// they would lie on the negative axis and lift the top of the band.
static double dcBlockHighestHz(double fs)
{
    return acos(1 - 1 / (2 * sqrt(2.0))) / (2 * kPi) * fs;
}

// The first-order DC blocker squared, (1 - z^-1)^2 / (1 - R z^-1)^2, with
// -3 dB at f0: each first-order factor gives 2 (1 - c) / (1 - 2 R c + R^2)
// = 1 / sqrt(2) in power, c = cos w0.
static Design dcblock(const Terms &t)
{
    double highest = dcBlockHighestHz(t.fs);
    if (t.f0 > highest)
        return refuseDesign("A DC blocker's corner can be at most %.6g Hz, where its poles reach the origin; "
                      "%g Hz is above it.",
                      highest, t.f0);
    double R = 1 - t.omc - sqrt(t.omc * (2 * sqrt(2.0) - 2 + t.omc));
    if (R < 0)
        R = 0;
    return split({1, -2, 1, 1, -2 * R, R * R}, kZerosAtDc);
}

// ---- the table --------------------------------------------------------------

enum {
    TAKES_WIDTH = 1,  // Q or bandwidth
    TAKES_GAIN = 2,   // in dB
    TAKES_SLOPE = 4,  // the shelf's S
};

struct DesignInfo {
    DesignType id;
    const char *name;
    int takes;
    Design (*design)(const Terms &t);
};

static constexpr DesignInfo kDesigns[] = {
    {DESIGN_RESONATOR, "resonator", TAKES_WIDTH, resonator},
    {DESIGN_BANDPASS, "bandpass", TAKES_WIDTH, bandpass},
    {DESIGN_NOTCH, "notch", TAKES_WIDTH, notch},
    {DESIGN_LOWPASS, "lowpass", TAKES_WIDTH, lowpass},
    {DESIGN_HIGHPASS, "highpass", TAKES_WIDTH, highpass},
    {DESIGN_ALLPASS, "allpass", TAKES_WIDTH, allpass},
    {DESIGN_PEAK, "peak", TAKES_WIDTH | TAKES_GAIN, peak},
    {DESIGN_LOWSHELF, "lowshelf", TAKES_GAIN | TAKES_SLOPE, lowshelf},
    {DESIGN_HIGHSHELF, "highshelf", TAKES_GAIN | TAKES_SLOPE, highshelf},
    {DESIGN_DCBLOCK, "dcblock", 0, dcblock},
};
static_assert(isTableOf<DESIGN_TYPE_COUNT>(kDesigns), "kDesigns: one row a DesignType, in its order");

static int validType(DesignType type)
{
    return type >= 0 && type < DESIGN_TYPE_COUNT;
}

static int takes(DesignType type, int input)
{
    return validType(type) && (kDesigns[type].takes & input);
}

const char *designTypeName(DesignType type)
{
    return nameOf(kDesigns, type, "unknown");
}

int designTypeFromName(const char *name, DesignType *type)
{
    return idNamed(kDesigns, name, type);
}

int designTakesWidth(DesignType type)
{
    return takes(type, TAKES_WIDTH);
}

int designTakesGain(DesignType type)
{
    return takes(type, TAKES_GAIN);
}

int designTakesSlope(DesignType type)
{
    return takes(type, TAKES_SLOPE);
}

// ---- the line against the design ---------------------------------------------

// Both ends and equal ratios from either end, dense where a design's
// features near 0 Hz and 22050 Hz lie.
static const int kDeviationPoints = 2000;

static double deviationHz(int i, double nyquist)
{
    if (i == 0)
        return 0;
    if (i == 2 * kDeviationPoints + 1)
        return nyquist;
    double x = (double)((i - 1) % kDeviationPoints) / (kDeviationPoints - 1);
    double fromEnd = 0.01 * pow(nyquist / 2 / 0.01, x);
    return i <= kDeviationPoints ? fromEnd : nyquist - fromEnd;
}

// Both responses at the frequency of the design's rate, as the line holds it.
LineDeviation lineDeviation(const Design &d)
{
    SectionCoefficients c = sectionCoefficients(d.line);
    double gainDb = 20 * log10(fabs(d.gain));
    int n = 2 * kDeviationPoints + 2;
    double peak = -INFINITY;
    for (int i = 0; i < n; i++)
        peak = fmax(peak, biquadResponseDb(d.b, d.a, lineHz(deviationHz(i, d.fs / 2), d.fs)));
    LineDeviation out = {0, 0, 0, 0};
    for (int i = 0; i < n; i++) {
        double hz = deviationHz(i, d.fs / 2);
        double want = biquadResponseDb(d.b, d.a, lineHz(hz, d.fs));
        double got = sectionResponse(c, lineHz(hz, d.fs)).db + gainDb;
        // Both -inf at a zero on the circle: no difference to speak of.
        double dev = std::isfinite(want) || std::isfinite(got) ? fabs(got - want) : 0;
        if (!std::isfinite(dev))
            continue;
        if (dev > out.db) {
            out.db = dev;
            out.hz = hz;
        }
        if (want >= peak - 3 && dev > out.passbandDb) {
            out.passbandDb = dev;
            out.passbandHz = hz;
        }
    }
    return out;
}

DesignRequest defaultDesignRequest(DesignType type, double f0)
{
    DesignRequest r = {type, f0, WIDTH_Q, 1 / sqrt(2.0), 0, 1, kSampleRate, 0};
    return r;
}

// ---- makeDesign -------------------------------------------------------------

static Design formulaDesign(DesignRequest r);

// What the limits need of a valid type.
static DesignKind kindOf(DesignType type)
{
    return {designTypeName(type), designTakesWidth(type), designTakesGain(type), designTakesSlope(type),
            formulaDesign};
}

static Design formulaDesign(DesignRequest r)
{
    if (!validType(r.type))
        return refuseDesign("There is no design of that type.");
    DesignKind k = kindOf(r.type);
    Design refused;
    if (!checkInputs(r, k, &refused))
        return refused;

    Terms t;
    t.f0 = r.f0;
    t.fs = r.fs;
    // Each from the angle of the nearer end, where it is exact: w0 itself
    // near 0 Hz, pi - w0 near fs/2, where cos w0 is all but -1 and
    // 1 + cos w0 would be a difference of nearly equal numbers.
    double w0 = 2 * kPi * r.f0 / r.fs;
    double wn = 2 * kPi * (r.fs / 2 - r.f0) / r.fs;
    t.cs = r.f0 <= r.fs / 4 ? cos(w0) : -cos(wn);
    t.sn = r.f0 <= r.fs / 4 ? sin(w0) : sin(wn);
    t.omc = 2 * sin(w0 / 2) * sin(w0 / 2);
    t.opc = 2 * sin(wn / 2) * sin(wn / 2);
    t.A = k.takesGain ? pow(10, r.gainDb / 40) : 1;
    if (!(t.A > 0 && std::isfinite(t.A) && std::isfinite(1 / t.A)))
        return refuseDesign("A gain of %g dB is too large to work with.", r.gainDb);
    t.alpha = 0;
    if (k.takesWidth && !widthAlpha(r, k, &t, &refused))
        return refused;
    if (k.takesSlope && !slopeAlpha(r, k, &t, &refused))
        return refused;
    if (r.matched && !designCanMatch(r.type))
        return refuseDesign("A %s has no matched form: --matched is for lowpass, highpass, bandpass, peak, lowshelf "
                            "and highshelf.",
                            designTypeName(r.type));
    Design d = r.matched ? matchedDesign(r, t) : kDesigns[r.type].design(t);
    if (d.ok) {
        d.poleHz = hzAtRate(d.poleHz, r.fs);
        if (!sectionHasFixedZeros(d.line))
            d.zeroHz = hzAtRate(d.zeroHz, r.fs);
    }
    d.fs = r.fs;
    return d;
}

Design makeDesign(DesignRequest r)
{
    Design d = formulaDesign(r);
    // Poles that the viewer's float a1 and a2 put on the unit circle are a
    // filter that never dies away.
    if (d.ok ? lineHolds(d) : d.reason[0] != 0)
        return d;
    return refuseRounding(r, kindOf(r.type));
}
