// The cookbook's biquads (R. Bristow-Johnson, "Cookbook formulae for audio
// EQ biquad filter coefficients"), w0 = 2 pi f0 / 44100 with the true pi.
// Each design's numerator and denominator are made monic and each factor
// 1 + c1 z^-1 + c2 z^-2 becomes a pair by inverting the viewer's own angle
// formula, so the viewer's arithmetic gives the factor back to float
// rounding. The section has no gain term; Design.gain is what it leaves out.
//
// A type is one row of kDesigns and one function below that computes its
// biquad from the cookbook's terms. makeDesign checks the inputs the row
// says the type takes and works out the terms; the type's function gives
// the biquad, and split turns it into the section's pairs.
#include "design.h"

#include "constants.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// ---- the cookbook's terms ---------------------------------------------------

// The cookbook's six numbers, in its own sign convention:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct Biquad {
    double b0, b1, b2, a0, a1, a2;
};

// What every formula starts from, the request's inputs checked.
struct Terms {
    double f0;
    double cs, sn;  // cos w0, sin w0
    double omc;     // 1 - cos w0 without cancellation
    double A;       // 10^(dB/40): the peak's zeros and poles differ by A and 1/A
    double alpha;   // from Q, the bandwidth or the slope; 0 for a type with none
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

static Design refuse(const char *format, ...)
{
    Design d;
    memset(&d, 0, sizeof d);
    va_list ap;
    va_start(ap, format);
    vsnprintf(d.reason, sizeof d.reason, format, ap);
    va_end(ap);
    return d;
}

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
// one of the section's pairs.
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
    if (!pairFromFactor(d.a[1], d.a[2], &hz, &radius))
        return refuse("The poles of this design are real; the section holds only a conjugate pair.");
    d.poleHz = hz;
    d.line.poleHz = (float)hz;
    d.line.poleRadius = (float)radius;
    if (zeros.placed) {
        hz = zeros.hz;
        radius = zeros.radius;
    } else if (!pairFromFactor(q.b1 / q.b0, q.b2 / q.b0, &hz, &radius)) {
        return refuse("The zeros of this design are real; the section holds only a conjugate pair.");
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
    return split({(1 + t.cs) / 2, -(1 + t.cs), (1 + t.cs) / 2, 1 + t.alpha, -2 * t.cs, 1 - t.alpha}, kZerosAtDc);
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
static double dcBlockHighestHz(void)
{
    return acos(1 - 1 / (2 * sqrt(2.0))) / (2 * kPi) * kSampleRate;
}

// The first-order DC blocker squared, (1 - z^-1)^2 / (1 - R z^-1)^2, with
// -3 dB at f0: each first-order factor gives 2 (1 - c) / (1 - 2 R c + R^2)
// = 1 / sqrt(2) in power, c = cos w0.
static Design dcblock(const Terms &t)
{
    double highest = dcBlockHighestHz();
    if (t.f0 > highest)
        return refuse("A DC blocker's corner can be at most %.6g Hz, where its poles reach the origin; "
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
    const char *name;
    int takes;
    Design (*design)(const Terms &t);
};

static const DesignInfo kDesigns[DESIGN_TYPE_COUNT] = {
    {"resonator", TAKES_WIDTH, resonator},
    {"bandpass", TAKES_WIDTH, bandpass},
    {"notch", TAKES_WIDTH, notch},
    {"lowpass", TAKES_WIDTH, lowpass},
    {"highpass", TAKES_WIDTH, highpass},
    {"allpass", TAKES_WIDTH, allpass},
    {"peak", TAKES_WIDTH | TAKES_GAIN, peak},
    {"lowshelf", TAKES_GAIN | TAKES_SLOPE, lowshelf},
    {"highshelf", TAKES_GAIN | TAKES_SLOPE, highshelf},
    {"dcblock", 0, dcblock},
};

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
    return validType(type) ? kDesigns[type].name : "unknown";
}

int designTypeFromName(const char *name, DesignType *type)
{
    for (int i = 0; i < DESIGN_TYPE_COUNT; i++)
        if (strcmp(name, kDesigns[i].name) == 0) {
            *type = (DesignType)i;
            return 1;
        }
    return 0;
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

DesignRequest defaultDesignRequest(DesignType type, double f0)
{
    DesignRequest r = {type, f0, WIDTH_Q, 1 / sqrt(2.0), 0, 1};
    return r;
}

// ---- makeDesign -------------------------------------------------------------

// 0 with the refusal in *d when an input the type takes is not a number it
// can work with.
static int checkInputs(const DesignRequest &r, Design *d)
{
    if (!std::isfinite(r.f0))
        *d = refuse("f0 must be a finite number.");
    else if (!(r.f0 > 0 && r.f0 < kNyquistHz))
        *d = refuse("f0 must lie between 0 and %g Hz, both excluded; %g Hz does not.", kNyquistHz, r.f0);
    else if (designTakesWidth(r.type) && !std::isfinite(r.widthValue))
        *d = refuse("%s must be a finite number.", r.width == WIDTH_Q ? "Q" : "The bandwidth");
    else if (designTakesWidth(r.type) && !(r.widthValue > 0))
        *d = refuse("%s must be above 0; %g is not.", r.width == WIDTH_Q ? "Q" : "The bandwidth", r.widthValue);
    else if (designTakesGain(r.type) && !std::isfinite(r.gainDb))
        *d = refuse("The gain must be a finite number of dB.");
    else if (designTakesSlope(r.type) && !std::isfinite(r.slope))
        *d = refuse("The slope must be a finite number.");
    else if (designTakesSlope(r.type) && !(r.slope > 0))
        *d = refuse("The slope must be above 0; %g is not.", r.slope);
    else
        return 1;
    return 0;
}

static Design widthTooLow(const DesignRequest &r, double lowest, const char *what)
{
    if (r.width == WIDTH_Q)
        return refuse("A Q of %g gives real %s, and the section holds only conjugate pairs: Q must be above %.6g.",
                      r.widthValue, what, lowest);
    return refuse("A bandwidth of %g Hz at %g Hz gives real %s, and the section holds only conjugate pairs: "
                  "it must be below %.6g Hz.",
                  r.widthValue, r.f0, what, lowest);
}

// alpha from Q or the bandwidth; 0 with the refusal in *d when the width
// would make the poles (or a boosting peak's zeros) real.
static int widthAlpha(const DesignRequest &r, Terms *t, Design *d)
{
    // Poles and zeros are real once alpha * spread reaches sin w0.
    double spread = fmax(t->A, 1 / t->A);
    const char *what = t->A > 1 ? "zeros" : "poles";
    int peaking = designTakesGain(r.type) && t->A != 1;
    if (r.width == WIDTH_Q) {
        double lowest = spread / 2;
        if (!(r.widthValue > lowest)) {
            if (peaking)
                *d = refuse("A peak of %+g dB needs a Q above %.6g: with Q %g its %s would be real, and the "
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
    // exactly bw apart when alpha = tan(pi bw / 44100).
    double widest = kSampleRate / kPi * atan(t->sn / spread);
    if (!(r.widthValue < widest)) {
        if (peaking)
            *d = refuse("A peak of %+g dB at %g Hz must be narrower than %.6g Hz: %g Hz would make its "
                        "%s real, and the section holds only conjugate pairs.",
                        r.gainDb, r.f0, widest, r.widthValue, what);
        else
            *d = widthTooLow(r, widest, what);
        return 0;
    }
    t->alpha = tan(kPi * r.widthValue / kSampleRate);
    return 1;
}

// The shelf's alpha from its slope; 0 with the refusal in *d when no shelf
// of conjugate pairs has that slope at that gain.
static int slopeAlpha(const DesignRequest &r, Terms *t, Design *d)
{
    const char *name = kDesigns[r.type].name;
    double k = t->A + 1 / t->A;
    double arg = k * (1 / r.slope - 1) + 2;  // 1 / Q^2
    if (!(arg > 0)) {
        *d = refuse("A %s with slope %g at %+g dB is steeper than a shelf can be: the slope must be below %.6g.",
                    name, r.slope, r.gainDb, k / (k - 2));
        return 0;
    }
    if (!(arg < 4)) {
        *d = refuse("A %s with slope %g at %+g dB has real poles and zeros, and the section holds only "
                    "conjugate pairs: the slope must be above %.6g.",
                    name, r.slope, r.gainDb, k / (k + 2));
        return 0;
    }
    t->alpha = t->sn / 2 * sqrt(arg);
    return 1;
}

Design makeDesign(DesignRequest r)
{
    if (!validType(r.type))
        return refuse("There is no design of that type.");
    Design refused;
    if (!checkInputs(r, &refused))
        return refused;

    Terms t;
    t.f0 = r.f0;
    double w0 = 2 * kPi * r.f0 / kSampleRate;
    t.cs = cos(w0);
    t.sn = sin(w0);
    t.omc = 2 * sin(w0 / 2) * sin(w0 / 2);
    t.A = designTakesGain(r.type) ? pow(10, r.gainDb / 40) : 1;
    if (!(t.A > 0 && std::isfinite(t.A) && std::isfinite(1 / t.A)))
        return refuse("A gain of %g dB is too large to work with.", r.gainDb);
    t.alpha = 0;
    if (designTakesWidth(r.type) && !widthAlpha(r, &t, &refused))
        return refused;
    if (designTakesSlope(r.type) && !slopeAlpha(r, &t, &refused))
        return refused;
    return kDesigns[r.type].design(t);
}
