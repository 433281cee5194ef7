#include "matched.h"

#include "analog.h"
#include "constants.h"

#include <cmath>
#include <complex>
#include <cstring>

typedef std::complex<double> Complex;

int designCanMatch(DesignType type)
{
    switch (type) {
    case DESIGN_LOWPASS:
    case DESIGN_HIGHPASS:
    case DESIGN_BANDPASS:
    case DESIGN_PEAK:
    case DESIGN_LOWSHELF:
    case DESIGN_HIGHSHELF:
        return 1;
    default:
        return 0;
    }
}

// The prototype's denominator s^2 + p1 s + p0, s in units of w0.
static void analogPoles(const DesignRequest &r, double A, double Q, double *p1, double *p0)
{
    switch (r.type) {
    case DESIGN_PEAK:
        *p1 = 1 / (A * Q), *p0 = 1;
        break;
    case DESIGN_LOWSHELF:  // A s^2 + (sqrt A / Q) s + 1
        *p1 = 1 / (sqrt(A) * Q), *p0 = 1 / A;
        break;
    case DESIGN_HIGHSHELF:  // s^2 + (sqrt A / Q) s + A
        *p1 = sqrt(A) / Q, *p0 = A;
        break;
    default:
        *p1 = 1 / Q, *p0 = 1;
        break;
    }
}

// |A(e^jw)|^2 of 1 + a1 z^-1 + a2 z^-2 in Vicanek's basis: phi1 = sin^2(w/2),
// phi0 = 1 - phi1, phi2 = 4 phi0 phi1, A0 = (1 + a1 + a2)^2,
// A1 = (1 - a1 + a2)^2, A2 = -4 a2.
static double powerAt(double a1, double a2, double w)
{
    double p1 = sin(w / 2) * sin(w / 2), p0 = 1 - p1, p2 = 4 * p0 * p1;
    return (1 + a1 + a2) * (1 + a1 + a2) * p0 + (1 - a1 + a2) * (1 - a1 + a2) * p1 - 4 * a2 * p2;
}

static Design designOf(const double b[3], const double a[3], Section line, double fs)
{
    Design d;
    memset(&d, 0, sizeof d);
    for (int i = 0; i < 3; i++) {
        d.b[i] = b[i];
        d.a[i] = a[i];
    }
    d.gain = b[0];
    d.line = line;
    d.poleHz = line.poleHz;
    d.zeroHz = line.zeroHz;
    d.fs = fs;
    d.ok = 1;
    return d;
}

// A double real zero at z = c as the line holds it: at 0 Hz or 22050 Hz.
static void doubleZero(double c, Section *line)
{
    line->zeroHz = c < 0 ? (float)kNyquistHz : 0;
    line->zeroRadius = (float)fabs(c);
}

Design matchedDesign(const DesignRequest &r, const Terms &t)
{
    double w0 = 2 * kPi * r.f0 / r.fs;
    // The cookbook's Q, as the prototype has it.
    double Q = t.sn / (2 * t.alpha);
    if (r.width == WIDTH_BANDWIDTH_HZ && designTakesWidth(r.type))
        Q = r.f0 / r.widthValue;
    if (designTakesSlope(r.type))
        Q = 1 / sqrt((t.A + 1 / t.A) * (1 / r.slope - 1) + 2);
    double p1, p0;
    analogPoles(r, t.A, Q, &p1, &p0);
    // Impulse invariance: each analog pole s (in rad/sample) becomes e^s.
    Complex s = Complex(-p1 / 2, 0) * w0 + std::sqrt(Complex(p1 * p1 / 4 - p0, 0)) * w0;
    if (s.imag() == 0)
        return refuseDesign("The analog poles of this %s are real, and the section holds only a conjugate pair.",
                            designTypeName(r.type));
    Complex z = std::exp(s);
    double a[3] = {1, -2 * z.real(), std::norm(z)};
    double hzPole, radius;
    if (!pairFromFactor(a[1], a[2], &hzPole, &radius)) {
        // Rounded onto the real axis: makeDesign finds the reason.
        Design none;
        memset(&none, 0, sizeof none);
        return none;
    }
    Section line = {(float)hzPole, (float)radius, 0, 0};

    // The prototype's magnitudes times the denominator's: what the numerator
    // must give at 0 Hz, f0 and fs / 2.
    double at0 = pow(10, analogPrototypeDb(r, 0) / 20) * sqrt(powerAt(a[1], a[2], 0));
    double atF0 = pow(10, analogPrototypeDb(r, r.f0) / 20) * sqrt(powerAt(a[1], a[2], w0));
    double atNyquist = pow(10, analogPrototypeDb(r, r.fs / 2) / 20) * sqrt(powerAt(a[1], a[2], kPi));
    double b[3];
    if (r.type == DESIGN_BANDPASS) {
        // Zero at 0 Hz: the fixed zeros, 1 - z^-2, whose magnitude is 2 sin w.
        double g = atF0 / (2 * sin(w0));
        double k[3] = {g, 0, -g};
        memcpy(b, k, sizeof b);
        line.zeroHz = line.zeroRadius = -1;
        return designOf(b, a, line, r.fs);
    }
    if (r.type == DESIGN_HIGHPASS) {
        // Zero at 0 Hz, twice as the prototype's s^2: (1 - z^-1)^2.
        double g = atF0 / (2 - 2 * cos(w0));
        double k[3] = {g, -2 * g, g};
        memcpy(b, k, sizeof b);
        doubleZero(1, &line);
        return designOf(b, a, line, r.fs);
    }
    if (r.type != DESIGN_LOWPASS) {
        // All three: B0 = (b0 + b1 + b2)^2, B1 = (b0 - b1 + b2)^2 and
        // B2 = -4 b0 b2 from the three magnitudes, then b back from them.
        double p1w = sin(w0 / 2) * sin(w0 / 2), p0w = 1 - p1w, p2w = 4 * p0w * p1w;
        double B0 = at0 * at0, B1 = atNyquist * atNyquist;
        double B2 = (atF0 * atF0 - B0 * p0w - B1 * p1w) / p2w;
        double W = (sqrt(B0) + sqrt(B1)) / 2;
        if (W * W + B2 >= 0) {
            b[0] = (W + sqrt(W * W + B2)) / 2;
            b[1] = (sqrt(B0) - sqrt(B1)) / 2;
            b[2] = -B2 / (4 * b[0]);
            double hz, rz;
            if (b[0] != 0 && pairFromFactor(b[1] / b[0], b[2] / b[0], &hz, &rz)) {
                line.zeroHz = (float)hz;
                line.zeroRadius = (float)rz;
                return designOf(b, a, line, r.fs);
            }
        }
    }
    // A double real zero at z = c, g (1 - c z^-1)^2: g (1 - c)^2 at 0 Hz and
    // g (1 - 2 c cos w0 + c^2) at f0, so with k their ratio,
    // (1 - k) c^2 - 2 (cos w0 - k) c + (1 - k) = 0; the root within the
    // circle.
    double k = atF0 / at0, cw = cos(w0);
    double qa = 1 - k, qb = -2 * (cw - k), qc = 1 - k;
    double c;
    if (fabs(qa) < 1e-15) {
        c = -qc / qb;
    } else {
        double disc = qb * qb - 4 * qa * qc;
        if (disc < 0)
            return refuseDesign("No zeros the section holds match this %s at 0 Hz and f0.", designTypeName(r.type));
        double q = -(qb + copysign(sqrt(disc), qb)) / 2;
        double c1 = q / qa, c2 = q != 0 ? qc / q : 0;
        c = fabs(c1) <= 1 ? c1 : c2;
    }
    if (!(fabs(c) <= 1))
        return refuseDesign("No zeros the section holds match this %s at 0 Hz and f0.", designTypeName(r.type));
    double g = at0 / ((1 - c) * (1 - c));
    double kb[3] = {g, -2 * g * c, g * c * c};
    memcpy(b, kb, sizeof b);
    doubleZero(c, &line);
    return designOf(b, a, line, r.fs);
}
