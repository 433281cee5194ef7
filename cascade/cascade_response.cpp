// A factor b0 + b1 e^-jw + b2 e^-2jw in s = sin^2(w/2):
//   |.|^2 = (b0 + b1 + b2)^2 - 4 s (b1 (b0 + b2) + 4 b0 b2) + 16 b0 b2 s^2,
// the line's form (analysis.cpp) with b0 kept, since a scaled section's b0
// is not 1; with u = cos^2(w/2) and -b1 near fs/2.
#include "cascade_response.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct HalfAngle {
    double s;     // sin^2(w/2)
    double u;     // cos^2(w/2)
    double sinw;
};

// Each from an argument exact at its own end, so that 0 Hz and fs/2 give
// exact zeros.
static HalfAngle halfAngle(double fs, double hz)
{
    double sh = sin(M_PI * hz / fs);
    double ch = sin(M_PI * (fs / 2 - hz) / fs);
    HalfAngle h = {sh * sh, ch * ch, 2 * sh * ch};
    return h;
}

static double factorPower(const double q[3], HalfAngle h)
{
    double q0 = q[0], q1 = q[1], q2 = q[2], x = h.s;
    if (h.s > h.u) {
        q1 = -q1;
        x = h.u;
    }
    double k = q0 + q1 + q2;
    double p = k * k - 4 * x * (q1 * (q0 + q2) + 4 * q0 * q2) + 16 * q0 * q2 * x * x;
    return p > 0 ? p : 0;  // a rounding below a true zero
}

static double factorAngle(const double q[3], HalfAngle h)
{
    double re, im;
    if (h.s <= h.u) {
        re = (q[0] + q[1] + q[2]) - 2 * h.s * (q[1] + 4 * q[2] * (1 - h.s));
        im = -h.sinw * ((q[1] + 2 * q[2]) - 4 * q[2] * h.s);
    } else {
        re = (q[0] - q[1] + q[2]) + 2 * h.u * (q[1] - 4 * q[2] * (1 - h.u));
        im = -h.sinw * ((q[1] - 2 * q[2]) + 4 * q[2] * h.u);
    }
    return atan2(im, re);
}

static double wrapPhase(double phase)
{
    phase = fmod(phase, 2 * M_PI);
    if (phase > M_PI)
        phase -= 2 * M_PI;
    else if (phase <= -M_PI)
        phase += 2 * M_PI;
    return phase;
}

CascadeResponse cascadeSectionResponse(const CascadeSection &s, double fs, double hz)
{
    HalfAngle h = halfAngle(fs, hz);
    double power = factorPower(s.b, h) / factorPower(s.a, h);
    double phase = factorAngle(s.b, h) - factorAngle(s.a, h);
    CascadeResponse r = {10 * log10(power), wrapPhase(phase) * 180 / M_PI};
    return r;
}

CascadeResponse cascadePartResponse(const Cascade &c, int first, int last, int withGain, double hz)
{
    // Summed in dB, not multiplied: 64 sections' powers can leave a double.
    HalfAngle h = halfAngle(c.fs, hz);
    double db = 0, phase = 0;
    for (int i = first; i < last; i++) {
        const CascadeSection &s = c.sections[i];
        db += 10 * log10(factorPower(s.b, h) / factorPower(s.a, h));
        phase += factorAngle(s.b, h) - factorAngle(s.a, h);
    }
    if (withGain) {
        db += 20 * log10(fabs(c.gain));
        if (c.gain < 0)
            phase += M_PI;
    }
    CascadeResponse r = {db, wrapPhase(phase) * 180 / M_PI};
    return r;
}

CascadeResponse cascadeResponse(const Cascade &c, double hz)
{
    return cascadePartResponse(c, 0, c.count, 1, hz);
}

// One root's share, in h = sin^2((w - t) / 2) so that a root on the unit
// circle gives 2h / 4h, 1/2 exactly, however close w comes to t.
static double rootDelay(CascadeRoot root, double fs, double hz)
{
    double r = hypot(root.re, root.im), angle = atan2(root.im, root.re);
    double half = sin(M_PI * (hz / fs) - angle / 2);
    double h = half * half;
    double den = (1 - r) * (1 - r) + 4 * r * h;
    if (den == 0)
        return NAN;
    return (r * (r - 1) + 2 * r * h) / den;
}

double cascadeSectionGroupDelay(const CascadeSection &s, double fs, double hz)
{
    CascadeSectionRoots r = cascadeSectionRoots(s);
    // A numerator that starts late (b0 = 0) delays by the roots it lacks.
    double d = r.nZeros == 0 && s.b[2] == 0 ? 0 : 2 - r.nZeros;
    for (int i = 0; i < r.nZeros; i++)
        d += rootDelay(r.zeros[i], fs, hz);
    return d - rootDelay(r.poles[0], fs, hz) - rootDelay(r.poles[1], fs, hz);
}

double cascadeGroupDelay(const Cascade &c, double hz)
{
    double d = 0;
    for (int i = 0; i < c.count; i++)
        d += cascadeSectionGroupDelay(c.sections[i], c.fs, hz);
    return d;
}

CascadePeak cascadePartPeak(const Cascade &c, int first, int last, int withGain)
{
    // The scan: even steps for the top, geometric ones for the bottom
    // octaves, and every pole's own frequency, near which a sharp peak is.
    const double nyquist = c.fs / 2;
    std::vector<double> at;
    const int steps = 2048;
    for (int i = 0; i <= steps; i++) {
        at.push_back(nyquist * i / steps);
        at.push_back(nyquist * pow(1e-6, (double)i / steps));
    }
    for (int i = first; i < last; i++) {
        CascadeSectionRoots r = cascadeSectionRoots(c.sections[i]);
        for (int j = 0; j < 2; j++) {
            double hz = fabs(atan2(r.poles[j].im, r.poles[j].re)) / (2 * M_PI) * c.fs;
            if (hz >= 0 && hz <= nyquist)
                at.push_back(hz);
        }
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<double> db(at.size());
    for (size_t i = 0; i < at.size(); i++)
        db[i] = cascadePartResponse(c, first, last, withGain, at[i]).db;

    // Golden sections between the neighbours of the best few points.
    std::vector<size_t> order(at.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    size_t keep = std::min<size_t>(8, order.size());
    std::partial_sort(order.begin(), order.begin() + keep, order.end(),
                      [&](size_t x, size_t y) { return db[x] > db[y] || (db[x] == db[y] && x < y); });
    CascadePeak best = {at[order[0]], db[order[0]]};
    const double g = (sqrt(5.0) - 1) / 2;
    for (size_t k = 0; k < keep; k++) {
        size_t i = order[k];
        double lo = at[i > 0 ? i - 1 : 0], hi = at[i + 1 < at.size() ? i + 1 : i];
        double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        double f1 = cascadePartResponse(c, first, last, withGain, x1).db;
        double f2 = cascadePartResponse(c, first, last, withGain, x2).db;
        for (int it = 0; it < 200 && hi - lo > 1e-12 * (hi + 1e-300); it++) {
            if (f1 >= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - g * (hi - lo);
                f1 = cascadePartResponse(c, first, last, withGain, x1).db;
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + g * (hi - lo);
                f2 = cascadePartResponse(c, first, last, withGain, x2).db;
            }
        }
        if (f1 > best.db) {
            best.hz = x1;
            best.db = f1;
        }
        if (f2 > best.db) {
            best.hz = x2;
            best.db = f2;
        }
    }
    return best;
}
