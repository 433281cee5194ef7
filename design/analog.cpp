#include "analog.h"

#include "constants.h"

#include <cmath>
#include <complex>

typedef std::complex<double> Complex;

// The cookbook's Q for the request: given, from the bandwidth, or from the
// shelf's slope.
static double analogQ(const DesignRequest &r, double A)
{
    if (designTakesSlope(r.type))
        return 1 / sqrt((A + 1 / A) * (1 / r.slope - 1) + 2);
    if (r.width == WIDTH_BANDWIDTH_HZ)
        return r.f0 / r.widthValue;
    return r.widthValue;
}

double analogPrototypeDb(const DesignRequest &r, double hz)
{
    double A = designTakesGain(r.type) ? pow(10, r.gainDb / 40) : 1;
    double Q = analogQ(r, A);
    Complex s(0, hz / r.f0), s2 = s * s, H;
    Complex den = s2 + s / Q + 1.0;
    switch (r.type) {
    case DESIGN_RESONATOR:
        H = (1 / Q) / den;
        break;
    case DESIGN_BANDPASS:
        H = (s / Q) / den;
        break;
    case DESIGN_NOTCH:
        H = (s2 + 1.0) / den;
        break;
    case DESIGN_LOWPASS:
        H = 1.0 / den;
        break;
    case DESIGN_HIGHPASS:
        H = s2 / den;
        break;
    case DESIGN_ALLPASS:
        H = (s2 - s / Q + 1.0) / den;
        break;
    case DESIGN_PEAK:
        H = (s2 + s * (A / Q) + 1.0) / (s2 + s / (A * Q) + 1.0);
        break;
    case DESIGN_LOWSHELF:
        H = A * (s2 + s * (sqrt(A) / Q) + A) / (A * s2 + s * (sqrt(A) / Q) + 1.0);
        break;
    case DESIGN_HIGHSHELF:
        H = A * (A * s2 + s * (sqrt(A) / Q) + 1.0) / (s2 + s * (sqrt(A) / Q) + A);
        break;
    case DESIGN_DCBLOCK: {
        // Each first-order factor s / (s + k) at 1 / sqrt 2 in power at f0,
        // as the design's are: 3 dB down at f0 together.
        double k = sqrt(sqrt(2.0) - 1);
        H = (s / (s + k)) * (s / (s + k));
        break;
    }
    default:
        return NAN;
    }
    return 20 * log10(std::abs(H));
}

// The design's own b and a at f Hz of its rate, the gain in b.
static double designDb(const Design &d, double hz)
{
    Complex z1 = std::polar(1.0, -2 * kPi * hz / d.fs), z2 = z1 * z1;
    return 20 * log10(std::abs((d.b[0] + d.b[1] * z1 + d.b[2] * z2) / (d.a[0] + d.a[1] * z1 + d.a[2] * z2)));
}

AnalogDeviation analogDeviation(const DesignRequest &r, const Design &d)
{
    // Equal ratios from a thousandth of f0 up, and 0 Hz itself.
    const int n = 4000;
    double top = kAnalogDeviationTop * d.fs / 2, low = fmin(r.f0, top) / 1000;
    AnalogDeviation out = {0, 0};
    for (int i = -1; i < n; i++) {
        double hz = i < 0 ? 0 : low * pow(top / low, (double)i / (n - 1));
        double dev = fabs(designDb(d, hz) - analogPrototypeDb(r, hz));
        if (std::isfinite(dev) && dev > out.db) {
            out.db = dev;
            out.hz = hz;
        }
    }
    return out;
}
