// The cookbook's biquads (R. Bristow-Johnson, "Cookbook formulae for audio
// EQ biquad filter coefficients"), w0 = 2 pi f0 / 44100 with the true pi.
// Each design's numerator and denominator are made monic and each factor
// 1 + c1 z^-1 + c2 z^-2 becomes a pair by inverting the viewer's own angle
// formula, so the viewer's arithmetic gives the factor back to float
// rounding. The section has no gain term; Design.gain is what it leaves out.
#include "design.h"

#include "viewer_state.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static const double kPi = 3.14159265358979323846;
static const double kNyquistHz = kSampleRate / 2;

struct DesignInfo {
    const char *name;
    int width, gain, slope;  // which inputs it takes
};

static const DesignInfo kDesigns[DESIGN_TYPE_COUNT] = {
    {"resonator", 1, 0, 0},
    {"bandpass", 1, 0, 0},
    {"notch", 1, 0, 0},
    {"lowpass", 1, 0, 0},
    {"highpass", 1, 0, 0},
    {"allpass", 1, 0, 0},
    {"peak", 1, 1, 0},
    {"lowshelf", 0, 1, 1},
    {"highshelf", 0, 1, 1},
    {"dcblock", 0, 0, 0},
};

static int validType(DesignType type)
{
    return type >= 0 && type < DESIGN_TYPE_COUNT;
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
    return validType(type) && kDesigns[type].width;
}

int designTakesGain(DesignType type)
{
    return validType(type) && kDesigns[type].gain;
}

int designTakesSlope(DesignType type)
{
    return validType(type) && kDesigns[type].slope;
}

DesignRequest defaultDesignRequest(DesignType type, double f0)
{
    DesignRequest r = {type, f0, WIDTH_Q, 1 / sqrt(2.0), 0, 1};
    return r;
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

// The cookbook's six numbers, in its own sign convention:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct Biquad {
    double b0, b1, b2, a0, a1, a2;
};

// A design from its biquad; the zero pair comes from the numerator unless
// the caller has already put one in the line (zeroDone).
static Design fromBiquad(Biquad q, int zeroDone, Section line, double zeroHz)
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
    line.poleHz = (float)hz;
    line.poleRadius = (float)radius;
    if (!zeroDone) {
        if (!pairFromFactor(q.b1 / q.b0, q.b2 / q.b0, &hz, &radius))
            return refuse("The zeros of this design are real; the section holds only a conjugate pair.");
        zeroHz = hz;
        line.zeroHz = (float)hz;
        line.zeroRadius = (float)radius;
    }
    d.zeroHz = zeroHz;
    d.line = line;
    d.ok = 1;
    return d;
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

// The corner of the blocker where its poles reach the origin: above it
// they would lie on the negative axis and lift the top of the band.
static double dcBlockHighestHz(void)
{
    return acos(1 - 1 / (2 * sqrt(2.0))) / (2 * kPi) * kSampleRate;
}

// (1 - z^-1)^2 / (1 - R z^-1)^2 with -3 dB at f0: each first-order factor
// gives 2 (1 - c) / (1 - 2 R c + R^2) = 1 / sqrt(2) in power, c = cos w0,
// omc = 1 - c.
static Design dcBlock(double f0, double omc)
{
    double highest = dcBlockHighestHz();
    if (f0 > highest)
        return refuse("A DC blocker's corner can be at most %.6g Hz, where its poles reach the origin; "
                      "%g Hz is above it.",
                      highest, f0);
    double R = 1 - omc - sqrt(omc * (2 * sqrt(2.0) - 2 + omc));
    if (R < 0)
        R = 0;
    Design d;
    memset(&d, 0, sizeof d);
    d.ok = 1;
    d.b[0] = 1;
    d.b[1] = -2;
    d.b[2] = 1;
    d.a[0] = 1;
    d.a[1] = -2 * R;
    d.a[2] = R * R;
    d.gain = 1;
    d.line = {0, (float)R, 0, 1};
    return d;
}

Design makeDesign(DesignRequest r)
{
    if (!validType(r.type))
        return refuse("There is no design of that type.");
    const char *name = kDesigns[r.type].name;
    if (!std::isfinite(r.f0))
        return refuse("f0 must be a finite number.");
    if (!(r.f0 > 0 && r.f0 < kNyquistHz))
        return refuse("f0 must lie between 0 and 22050 Hz, both excluded; %g Hz does not.", r.f0);
    if (designTakesWidth(r.type)) {
        const char *what = r.width == WIDTH_Q ? "Q" : "The bandwidth";
        if (!std::isfinite(r.widthValue))
            return refuse("%s must be a finite number.", what);
        if (!(r.widthValue > 0))
            return refuse("%s must be above 0; %g is not.", what, r.widthValue);
    }
    if (designTakesGain(r.type) && !std::isfinite(r.gainDb))
        return refuse("The gain must be a finite number of dB.");
    if (designTakesSlope(r.type)) {
        if (!std::isfinite(r.slope))
            return refuse("The slope must be a finite number.");
        if (!(r.slope > 0))
            return refuse("The slope must be above 0; %g is not.", r.slope);
    }

    double w0 = 2 * kPi * r.f0 / kSampleRate;
    double cs = cos(w0), sn = sin(w0);
    double omc = 2 * sin(w0 / 2) * sin(w0 / 2);  // 1 - cos w0 without cancellation
    if (r.type == DESIGN_DCBLOCK)
        return dcBlock(r.f0, omc);

    // A = 10^(dB/40): the peak's zeros and poles differ by A and 1/A.
    double A = designTakesGain(r.type) ? pow(10, r.gainDb / 40) : 1;
    if (!(A > 0 && std::isfinite(A) && std::isfinite(1 / A)))
        return refuse("A gain of %g dB is too large to work with.", r.gainDb);
    double alpha = 0;
    if (designTakesWidth(r.type)) {
        // Poles and zeros are real once alpha * spread reaches sin w0.
        double spread = r.type == DESIGN_PEAK ? fmax(A, 1 / A) : 1;
        const char *what = r.type == DESIGN_PEAK ? (A > 1 ? "zeros" : "poles") : "poles";
        if (r.width == WIDTH_Q) {
            double lowest = spread / 2;
            if (!(r.widthValue > lowest)) {
                if (r.type == DESIGN_PEAK && A != 1)
                    return refuse("A peak of %+g dB needs a Q above %.6g: with Q %g its %s would be real, and the "
                                  "section holds only conjugate pairs.",
                                  r.gainDb, lowest, r.widthValue, what);
                return widthTooLow(r, lowest, what);
            }
            alpha = sn / (2 * r.widthValue);
        } else {
            // The analog band-pass (and notch, peak, all-pass) has its band
            // edges where |1 - W^2| = W / Q; the bilinear transform puts
            // those edges exactly bw apart when alpha = tan(pi bw / 44100).
            double widest = kSampleRate / kPi * atan(sn / spread);
            if (!(r.widthValue < widest)) {
                if (r.type == DESIGN_PEAK && A != 1)
                    return refuse("A peak of %+g dB at %g Hz must be narrower than %.6g Hz: %g Hz would make its "
                                  "%s real, and the section holds only conjugate pairs.",
                                  r.gainDb, r.f0, widest, r.widthValue, what);
                return widthTooLow(r, widest, what);
            }
            alpha = tan(kPi * r.widthValue / kSampleRate);
        }
    }

    Section line = {0, 0, 0, 0};
    switch (r.type) {
    case DESIGN_RESONATOR: {
        Biquad q = {1, 0, 0, 1 + alpha, -2 * cs, 1 - alpha};
        Design d = fromBiquad(q, 1, line, 0);
        if (!d.ok)
            return d;
        // 0 dB at f0: e^jw0 times the denominator there is 2j alpha sin w0.
        d.gain = 2 * alpha * sn / (1 + alpha);
        d.b[0] = d.gain;
        return d;
    }
    case DESIGN_BANDPASS: {
        line.zeroHz = -1;
        line.zeroRadius = -1;
        Biquad q = {alpha, 0, -alpha, 1 + alpha, -2 * cs, 1 - alpha};
        return fromBiquad(q, 1, line, -1);
    }
    case DESIGN_NOTCH: {
        Biquad q = {1, -2 * cs, 1, 1 + alpha, -2 * cs, 1 - alpha};
        return fromBiquad(q, 0, line, 0);
    }
    case DESIGN_LOWPASS: {
        // The double zero at z = -1, placed exactly.
        line.zeroHz = (float)kNyquistHz;
        line.zeroRadius = 1;
        Biquad q = {omc / 2, omc, omc / 2, 1 + alpha, -2 * cs, 1 - alpha};
        return fromBiquad(q, 1, line, kNyquistHz);
    }
    case DESIGN_HIGHPASS: {
        line.zeroHz = 0;
        line.zeroRadius = 1;
        Biquad q = {(1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + alpha, -2 * cs, 1 - alpha};
        return fromBiquad(q, 1, line, 0);
    }
    case DESIGN_ALLPASS: {
        Biquad q = {1 - alpha, -2 * cs, 1 + alpha, 1 + alpha, -2 * cs, 1 - alpha};
        return fromBiquad(q, 0, line, 0);
    }
    case DESIGN_PEAK: {
        Biquad q = {1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A};
        return fromBiquad(q, 0, line, 0);
    }
    case DESIGN_LOWSHELF:
    case DESIGN_HIGHSHELF: {
        double k = A + 1 / A;
        double arg = k * (1 / r.slope - 1) + 2;  // 1 / Q^2
        if (!(arg > 0))
            return refuse("A %s with slope %g at %+g dB is steeper than a shelf can be: the slope must be below "
                          "%.6g.",
                          name, r.slope, r.gainDb, k / (k - 2));
        if (!(arg < 4))
            return refuse("A %s with slope %g at %+g dB has real poles and zeros, and the section holds only "
                          "conjugate pairs: the slope must be above %.6g.",
                          name, r.slope, r.gainDb, k / (k + 2));
        alpha = sn / 2 * sqrt(arg);
        double ra = 2 * sqrt(A) * alpha;
        // The high shelf is the low shelf with cos w0 negated and z^-1 too.
        double c = r.type == DESIGN_LOWSHELF ? cs : -cs;
        double sign = r.type == DESIGN_LOWSHELF ? 1 : -1;
        Biquad q = {A * ((A + 1) - (A - 1) * c + ra), sign * 2 * A * ((A - 1) - (A + 1) * c),
                    A * ((A + 1) - (A - 1) * c - ra), (A + 1) + (A - 1) * c + ra,
                    sign * -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - ra};
        return fromBiquad(q, 0, line, 0);
    }
    default:
        break;
    }
    return refuse("There is no design of that type.");
}

static float between(float from, float to, double t, int geometric)
{
    if (from == to)
        return from;
    if (geometric && from > 0 && to > 0)
        return (float)(from * exp(t * log((double)to / from)));
    return (float)(from + ((double)to - from) * t);
}

Section sweepSection(Section from, Section to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    Section s = {between(from.poleHz, to.poleHz, t, 1), between(from.poleRadius, to.poleRadius, t, 0),
                 between(from.zeroHz, to.zeroHz, t, 1), between(from.zeroRadius, to.zeroRadius, t, 0)};
    return s;
}
