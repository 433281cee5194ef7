#include "cascade_run.h"

#include <cstring>

void cascadeRunStart(CascadeRun *r, const Cascade &c)
{
    memset(r, 0, sizeof *r);
    r->cascade = c;
}

void cascadeRunRetarget(CascadeRun *r, const Cascade &c, int samples)
{
    if (samples <= 0) {
        r->cascade = c;
        r->rampLength = 0;
        return;
    }
    r->from = r->cascade;
    r->to = c;
    r->rampLength = samples;
    r->rampDone = 0;
}

// The point t of the way from a to b, and exactly b at the end.
static double between(double a, double b, double t)
{
    return t >= 1 ? b : a + (b - a) * t;
}

static void rampTo(CascadeRun *r, double t)
{
    Cascade &c = r->cascade;
    c.gain = between(r->from.gain, r->to.gain, t);
    for (int k = 0; k < c.count; k++)
        for (int j = 0; j < 3; j++) {
            c.sections[k].b[j] = between(r->from.sections[k].b[j], r->to.sections[k].b[j], t);
            c.sections[k].a[j] = between(r->from.sections[k].a[j], r->to.sections[k].a[j], t);
        }
}

static void runSteady(CascadeRun *r, const double *in, double *out, int n);

void cascadeRunBlock(CascadeRun *r, const double *in, double *out, int n)
{
    // A ramp goes a sample at a time, each with its own coefficients.
    int i = 0;
    for (; i < n && r->rampLength; i++) {
        r->rampDone++;
        rampTo(r, (double)r->rampDone / r->rampLength);
        if (r->rampDone >= r->rampLength)
            r->rampLength = 0;
        runSteady(r, in + i, out + i, 1);
    }
    if (i < n)
        runSteady(r, in + i, out + i, n - i);
}

static void runSteady(CascadeRun *r, const double *in, double *out, int n)
{
    const Cascade &c = r->cascade;
    for (int i = 0; i < n; i++)
        out[i] = c.gain * in[i];
    for (int k = 0; k < c.count; k++) {
        const CascadeSection &s = c.sections[k];
        const double b0 = s.b[0], b1 = s.b[1], b2 = s.b[2], a1 = s.a[1], a2 = s.a[2];
        double s1 = r->s1[k], s2 = r->s2[k];
        for (int i = 0; i < n; i++) {
            double x = out[i];
            double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            out[i] = y;
        }
        r->s1[k] = s1;
        r->s2[k] = s2;
    }
}
