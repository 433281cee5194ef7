#include "cascade_run.h"

#include <cstring>

void cascadeRunStart(CascadeRun *r, const Cascade &c)
{
    memset(r, 0, sizeof *r);
    r->cascade = c;
}

void cascadeRunBlock(CascadeRun *r, const double *in, double *out, int n)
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
