#include "zpk.h"

#include "cascade_response.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

typedef std::complex<double> Complex;

static Zpk emptyZpk(void)
{
    Zpk z;
    memset((void *)&z, 0, sizeof z);
    return z;
}

static Complex product(const Complex *r, int n, Complex scale)
{
    Complex p = 1;
    for (int i = 0; i < n; i++)
        p *= scale * r[i];
    return p;
}

Zpk analogLowpass(const Zpk &proto, double wo)
{
    Zpk out = proto;
    for (int i = 0; i < out.nz; i++)
        out.z[i] *= wo;
    for (int i = 0; i < out.np; i++)
        out.p[i] *= wo;
    out.k = proto.k * pow(wo, proto.np - proto.nz);
    return out;
}

// s -> wo / s: every root r goes to wo / r, and the zeros at infinity (one
// for each pole more than zeros) to the origin.
Zpk analogHighpass(const Zpk &proto, double wo)
{
    Zpk out = emptyZpk();
    for (int i = 0; i < proto.nz; i++)
        out.z[out.nz++] = wo / proto.z[i];
    for (int i = 0; i < proto.np; i++)
        out.p[out.np++] = wo / proto.p[i];
    for (int i = proto.nz; i < proto.np; i++)
        out.z[out.nz++] = 0;
    out.k = proto.k * (product(proto.z, proto.nz, -1) / product(proto.p, proto.np, -1)).real();
    return out;
}

// s -> (s^2 + wo^2) / (s bw): each root r becomes the two roots of
// s^2 - r bw s + wo^2, r bw / 2 +- sqrt((r bw / 2)^2 - wo^2).
static void bandRoots(const Complex *in, int n, double bw, double wo, Complex *out, int *count)
{
    for (int i = 0; i < n; i++) {
        Complex h = in[i] * (bw / 2);
        Complex d = sqrt(h * h - wo * wo);
        out[*count + i] = h + d;
        out[*count + n + i] = h - d;
    }
    *count += 2 * n;
}

Zpk analogBandpass(const Zpk &proto, double wo, double bw)
{
    Zpk out = emptyZpk();
    bandRoots(proto.z, proto.nz, bw, wo, out.z, &out.nz);
    bandRoots(proto.p, proto.np, bw, wo, out.p, &out.np);
    for (int i = proto.nz; i < proto.np; i++)
        out.z[out.nz++] = 0;
    out.k = proto.k * pow(bw, proto.np - proto.nz);
    return out;
}

// s -> s bw / (s^2 + wo^2): the high-pass's roots (bw/2) / r through the
// band's quadratic, and the zeros at infinity to +-j wo.
Zpk analogBandstop(const Zpk &proto, double wo, double bw)
{
    Complex hz[kZpkMaxRoots], hp[kZpkMaxRoots];
    for (int i = 0; i < proto.nz; i++)
        hz[i] = (bw / 2) / proto.z[i];
    for (int i = 0; i < proto.np; i++)
        hp[i] = (bw / 2) / proto.p[i];
    Zpk out = emptyZpk();
    bandRoots(hz, proto.nz, 2, wo, out.z, &out.nz);
    bandRoots(hp, proto.np, 2, wo, out.p, &out.np);
    int extra = proto.np - proto.nz;
    for (int i = 0; i < extra; i++)
        out.z[out.nz++] = Complex(0, wo);
    for (int i = 0; i < extra; i++)
        out.z[out.nz++] = Complex(0, -wo);
    out.k = proto.k * (product(proto.z, proto.nz, -1) / product(proto.p, proto.np, -1)).real();
    return out;
}

Zpk bilinear(const Zpk &analog, double fs)
{
    double fs2 = 2 * fs;
    Zpk out = emptyZpk();
    Complex num = 1, den = 1;
    for (int i = 0; i < analog.nz; i++) {
        out.z[out.nz++] = (fs2 + analog.z[i]) / (fs2 - analog.z[i]);
        num *= fs2 - analog.z[i];
    }
    for (int i = 0; i < analog.np; i++) {
        out.p[out.np++] = (fs2 + analog.p[i]) / (fs2 - analog.p[i]);
        den *= fs2 - analog.p[i];
    }
    for (int i = analog.nz; i < analog.np; i++)
        out.z[out.nz++] = -1;
    out.k = analog.k * (num / den).real();
    return out;
}

// ---- pairing ----------------------------------------------------------------

// Roots as the pairing sees them: the real ones, and one of each conjugate
// pair (the upper). A root within 100 ulps of the axis is on it.
struct RootSet {
    std::vector<Complex> roots;
};

static int isReal(Complex r)
{
    return r.imag() == 0;
}

static RootSet conjugateHalves(const Complex *r, int n)
{
    RootSet s;
    std::vector<Complex> upper, lower;
    for (int i = 0; i < n; i++) {
        double tol = 100 * 2.220446049250313e-16 * std::abs(r[i]);
        if (fabs(r[i].imag()) <= tol)
            s.roots.push_back(Complex(r[i].real(), 0));
        else if (r[i].imag() > 0)
            upper.push_back(r[i]);
        else
            lower.push_back(r[i]);
    }
    // The upper halves, each standing for its pair; a design's roots come in
    // exact pairs, so the lower halves only confirm them.
    for (Complex u : upper)
        s.roots.push_back(u);
    (void)lower;
    return s;
}

// The index of the root of set nearest to, among the real ones only when
// realOnly; -1 when there is none.
static int nearest(const std::vector<Complex> &set, Complex to, int realOnly)
{
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < set.size(); i++) {
        if (realOnly && !isReal(set[i]))
            continue;
        double d = std::abs(set[i] - to);
        if (best < 0 || d < bestDistance) {
            best = (int)i;
            bestDistance = d;
        }
    }
    return best;
}

static int countReal(const std::vector<Complex> &set)
{
    int n = 0;
    for (Complex r : set)
        n += isReal(r);
    return n;
}

// The monic quadratic with roots x and y (a conjugate pair or two reals).
static void quadratic(Complex x, Complex y, double q[3])
{
    q[0] = 1;
    q[1] = -(x + y).real();
    q[2] = (x * y).real();
    // A root at the origin makes an exact 0, never -0, in the text.
    q[1] = q[1] == 0 ? 0 : q[1];
    q[2] = q[2] == 0 ? 0 : q[2];
}

static Complex take(std::vector<Complex> *set, int i)
{
    Complex r = (*set)[i];
    set->erase(set->begin() + i);
    return r;
}

int zpkCascade(const Zpk &digital, double fs, Cascade *out)
{
    // Poles and zeros brought to one count at the origin; an odd count keeps
    // its first-order section (scipy's 'keep_odd'), where 'nearest' would add
    // a pole and a zero at the origin and hand that zero to the sharpest
    // pair, whose line the viewer then could not draw.
    std::vector<Complex> z(digital.z, digital.z + digital.nz), p(digital.p, digital.p + digital.np);
    while (z.size() < p.size())
        z.push_back(0);
    while (p.size() < z.size())
        p.push_back(0);
    int sections = ((int)p.size() + 1) / 2;
    if (sections > kCascadeMaxSections || sections == 0)
        return 0;
    RootSet zs = conjugateHalves(z.data(), (int)z.size()), ps = conjugateHalves(p.data(), (int)p.size());
    std::vector<Complex> &zr = zs.roots, &pr = ps.roots;

    memset(out, 0, sizeof *out);
    out->count = sections;
    out->gain = digital.k;
    out->fs = fs;
    for (int si = sections - 1; si >= 0; si--) {
        // The pole nearest the unit circle.
        int pi = 0;
        for (size_t i = 1; i < pr.size(); i++)
            if (fabs(std::abs(pr[i]) - 1) < fabs(std::abs(pr[pi]) - 1))
                pi = (int)i;
        Complex p1 = take(&pr, pi), p2, z1, z2;
        if (isReal(p1) && countReal(pr) == 0) {
            // The last real pole: a first-order section with the nearest real zero.
            int zi = nearest(zr, p1, 1);
            z1 = zi >= 0 ? take(&zr, zi) : Complex(0);
            p2 = 0;
            z2 = 0;
        } else if (pr.size() + 1 == zr.size() && !isReal(p1) && countReal(pr) == 1 && countReal(zr) == 1) {
            // One real pole and one real zero must end together: this pair
            // takes a complex zero.
            int zi = -1;
            for (size_t i = 0; i < zr.size(); i++)
                if (!isReal(zr[i]) && (zi < 0 || std::abs(zr[i] - p1) < std::abs(zr[zi] - p1)))
                    zi = (int)i;
            z1 = take(&zr, zi);
            z2 = std::conj(z1);
            p2 = std::conj(p1);
        } else {
            if (isReal(p1)) {
                // The other real pole nearest the circle.
                int qi = -1;
                for (size_t i = 0; i < pr.size(); i++)
                    if (isReal(pr[i]) && (qi < 0 || fabs(std::abs(pr[i]) - 1) < fabs(std::abs(pr[qi]) - 1)))
                        qi = (int)i;
                p2 = take(&pr, qi);
            } else {
                p2 = std::conj(p1);
            }
            int zi = nearest(zr, p1, 0);
            z1 = zi >= 0 ? take(&zr, zi) : Complex(0);
            if (!isReal(z1)) {
                z2 = std::conj(z1);
            } else {
                int zi = nearest(zr, p1, 1);
                z2 = zi >= 0 ? take(&zr, zi) : Complex(0);
            }
        }
        CascadeSection &s = out->sections[si];
        quadratic(p1, p2, s.a);
        quadratic(z1, z2, s.b);
    }
    return 1;
}

// ---- scaling ----------------------------------------------------------------

static const char *const kScaleNames[CASCADE_SCALE_COUNT] = {"none", "linf", "l2"};

const char *cascadeScaleName(CascadeScale s)
{
    return s >= 0 && s < CASCADE_SCALE_COUNT ? kScaleNames[s] : "";
}

int cascadeScaleFromName(const char *name, CascadeScale *s)
{
    for (int i = 0; i < CASCADE_SCALE_COUNT; i++)
        if (strcmp(name, kScaleNames[i]) == 0) {
            *s = (CascadeScale)i;
            return 1;
        }
    return 0;
}

// The L2 norm of the chain up to each section's output, for a unit impulse
// in, run in double until what is left in every section is below 1e-20 of
// the energy so far (at most 2^22 samples).
static void partialL2(const Cascade &c, double norm[])
{
    std::vector<double> energy(c.count, 0), s1(c.count, 0), s2(c.count, 0);
    for (long n = 0; n < (1L << 22); n++) {
        double x = n == 0 ? 1 : 0;
        double left = 0;
        for (int i = 0; i < c.count; i++) {
            const CascadeSection &s = c.sections[i];
            double y = s.b[0] * x + s1[i];
            s1[i] = s.b[1] * x - s.a[1] * y + s2[i];
            s2[i] = s.b[2] * x - s.a[2] * y;
            energy[i] += y * y;
            left = std::max(left, (s1[i] * s1[i] + s2[i] * s2[i]) / (energy[i] + 1e-300));
            x = y;
        }
        if (n > 8 && left < 1e-20)
            break;
    }
    for (int i = 0; i < c.count; i++)
        norm[i] = sqrt(energy[i]);
}

Cascade scaleCascade(const Cascade &c, CascadeScale how)
{
    if (how == SCALE_NONE)
        return c;
    std::vector<double> norm(c.count);
    if (how == SCALE_L2) {
        partialL2(c, norm.data());
    } else {
        for (int i = 0; i < c.count; i++)
            norm[i] = pow(10, cascadePartPeak(c, 0, i + 1, 0).db / 20);
    }
    Cascade out = c;
    double before = 1;   // the norm of the chain before section i
    for (int i = 0; i < c.count; i++) {
        double s = i + 1 < c.count ? before / norm[i] : c.gain * before;
        for (int j = 0; j < 3; j++)
            out.sections[i].b[j] *= s;
        before = norm[i];
    }
    out.gain = 1;
    return out;
}
