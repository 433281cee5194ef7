#include "cascade.h"

#include "analysis.h"
#include "constants.h"
#include "design.h"
#include "rate.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Roots of q0 z^2 + q1 z + q2, q0 != 0; the larger real root by the usual
// formula and the other from the product, so that neither cancels.
static void quadraticRoots(double q0, double q1, double q2, CascadeRoot out[2])
{
    double c1 = q1 / q0, c2 = q2 / q0;
    double disc = c1 * c1 - 4 * c2;
    if (disc < 0) {
        double re = -c1 / 2, im = sqrt(-disc) / 2;
        out[0] = {re, im};
        out[1] = {re, -im};
        return;
    }
    double q = -(c1 + copysign(sqrt(disc), c1)) / 2;
    double x1 = q, x2 = q != 0 ? c2 / q : 0;
    if (x2 > x1) {
        double t = x1;
        x1 = x2;
        x2 = t;
    }
    out[0] = {x1, 0};
    out[1] = {x2, 0};
}

CascadeSectionRoots cascadeSectionRoots(const CascadeSection &s)
{
    CascadeSectionRoots r;
    memset(&r, 0, sizeof r);
    quadraticRoots(1, s.a[1], s.a[2], r.poles);
    if (s.b[0] != 0) {
        quadraticRoots(s.b[0], s.b[1], s.b[2], r.zeros);
        r.nZeros = 2;
    } else if (s.b[1] != 0) {
        r.zeros[0] = {-s.b[2] / s.b[1], 0};
        r.nZeros = 1;
    }
    return r;
}

CascadeSection cascadeSectionOfLine(Section line)
{
    TransferFunction t = transferFunction(sectionCoefficients(line));
    CascadeSection s = {{t.b[0], t.b[1], t.b[2]}, {t.a[0], t.a[1], t.a[2]}};
    return s;
}

Cascade cascadeOfLine(Section line, double gain)
{
    Cascade c;
    memset(&c, 0, sizeof c);
    c.count = 1;
    c.sections[0] = cascadeSectionOfLine(line);
    c.gain = gain;
    c.fs = kSampleRate;
    return c;
}

// The pair for monic factor 1 + c1 z^-1 + c2 z^-2, as the viewer reads it.
static int linePair(double c1, double c2, float *hz, float *radius)
{
    double h, r;
    if (!pairFromFactor(c1, c2, &h, &r))
        return 0;
    *hz = (float)h;
    *radius = (float)r;
    return 1;
}

int cascadeSectionLine(const CascadeSection &s, Section *line, char *why, int size)
{
    if (!linePair(s.a[1], s.a[2], &line->poleHz, &line->poleRadius)) {
        snprintf(why, size, "its poles are two different real numbers; the viewer draws pole and zero pairs and cannot show it");
        return 0;
    }
    if (s.b[0] == 0) {
        snprintf(why, size, "its numerator has no z^0 term; the viewer draws pole and zero pairs and cannot show it");
        return 0;
    }
    double c1 = s.b[1] / s.b[0], c2 = s.b[2] / s.b[0];
    if (c1 == 0 && c2 == -1) {
        line->zeroHz = -1;
        line->zeroRadius = -1;
        return 1;
    }
    if (!linePair(c1, c2, &line->zeroHz, &line->zeroRadius)) {
        snprintf(why, size, "its zeros are two different real numbers; the viewer draws pole and zero pairs and cannot show it");
        return 0;
    }
    return 1;
}

int cascadeValid(const Cascade &c, char *why, int size)
{
    if (c.count < 1 || c.count > kCascadeMaxSections) {
        snprintf(why, size, "a cascade holds 1 to %d sections, not %d", kCascadeMaxSections, c.count);
        return 0;
    }
    if (!std::isfinite(c.gain)) {
        snprintf(why, size, "the gain is not a finite number");
        return 0;
    }
    if (!rateUsable(c.fs)) {
        snprintf(why, size, "the rate is %.17g Hz; it must be %s", c.fs, rateRangeText());
        return 0;
    }
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        for (int j = 0; j < 3; j++)
            if (!std::isfinite(s.b[j]) || !std::isfinite(s.a[j])) {
                snprintf(why, size, "section %d has a coefficient that is not a finite number", i + 1);
                return 0;
            }
        if (s.a[0] != 1) {
            snprintf(why, size, "section %d has a0 = %.17g, not 1", i + 1, s.a[0]);
            return 0;
        }
    }
    return 1;
}

// The triangle of z^2 + a1 z + a2, as for the line's poles.
int cascadeStable(const Cascade &c)
{
    for (int i = 0; i < c.count; i++) {
        double a1 = c.sections[i].a[1], a2 = c.sections[i].a[2];
        if (!(fabs(a2) < 1 && fabs(a1) < 1 + a2))
            return 0;
    }
    return 1;
}
