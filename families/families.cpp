// Frequencies as scipy.signal takes them: an edge f at rate fs is prewarped
// to the analog 4 tan(pi f / fs) rad/s for a bilinear transform at fs = 2,
// which is scipy's own frame, so that the roots come out as scipy's do; the
// band types' centre is the geometric mean of the prewarped edges and their
// width the difference.
#include "families.h"

#include "rate.h"
#include "table.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Each family's analog prototype of an order, from what the request gives.
static Zpk butterFor(const FamilyRequest &, int order)
{
    return butterworthPrototype(order);
}

static Zpk cheby1For(const FamilyRequest &r, int order)
{
    return chebyshev1Prototype(order, r.rippleDb);
}

static Zpk cheby2For(const FamilyRequest &r, int order)
{
    return chebyshev2Prototype(order, r.stopDb);
}

static Zpk ellipFor(const FamilyRequest &r, int order)
{
    return ellipticPrototype(order, r.rippleDb, r.stopDb);
}

static Zpk besselFor(const FamilyRequest &r, int order)
{
    return besselPrototype(order, r.norm);
}

struct FamilyRow {
    FamilyType id;
    const char *name;
    int ripple, stop, norm;
    int evenOnly;        // orders 2, 4, ...: the prototype is of half the order, squared
    int crossoverOnly;   // low-pass and high-pass
    Zpk (*prototype)(const FamilyRequest &r, int order);
};

static constexpr FamilyRow kFamilies[] = {
    {FAMILY_BUTTER, "butter", 0, 0, 0, 0, 0, butterFor},
    {FAMILY_CHEBY1, "cheby1", 1, 0, 0, 0, 0, cheby1For},
    {FAMILY_CHEBY2, "cheby2", 0, 1, 0, 0, 0, cheby2For},
    {FAMILY_ELLIP, "ellip", 1, 1, 0, 0, 0, ellipFor},
    {FAMILY_BESSEL, "bessel", 0, 0, 1, 0, 0, besselFor},
    {FAMILY_LR, "lr", 0, 0, 0, 1, 1, butterFor},
};
static_assert(isTableOf<FAMILY_TYPE_COUNT>(kFamilies), "kFamilies: one row a FamilyType, in order");

static const char *const kBandNames[BAND_TYPE_COUNT] = {"lowpass", "highpass", "bandpass", "bandstop"};
static const char *const kNormNames[BESSEL_NORM_COUNT] = {"phase", "delay", "mag"};

static int nameIndex(const char *const *names, int count, const char *name)
{
    for (int i = 0; i < count; i++)
        if (strcmp(names[i], name) == 0)
            return i;
    return -1;
}

const char *familyName(FamilyType f)
{
    return f >= 0 && f < FAMILY_TYPE_COUNT ? kFamilies[f].name : "";
}

int familyFromName(const char *name, FamilyType *f)
{
    for (int i = 0; i < FAMILY_TYPE_COUNT; i++)
        if (strcmp(kFamilies[i].name, name) == 0) {
            *f = (FamilyType)i;
            return 1;
        }
    return 0;
}

int familyTakesRipple(FamilyType f)
{
    return kFamilies[f].ripple;
}

int familyTakesStop(FamilyType f)
{
    return kFamilies[f].stop;
}

int familyTakesNorm(FamilyType f)
{
    return kFamilies[f].norm;
}

int familyCrossoverOnly(FamilyType f)
{
    return kFamilies[f].crossoverOnly;
}

const char *bandTypeName(BandType b)
{
    return b >= 0 && b < BAND_TYPE_COUNT ? kBandNames[b] : "";
}

int bandTypeFromName(const char *name, BandType *b)
{
    int i = nameIndex(kBandNames, BAND_TYPE_COUNT, name);
    if (i < 0)
        return 0;
    *b = (BandType)i;
    return 1;
}

int bandTakesTwoEdges(BandType b)
{
    return b == BAND_BANDPASS || b == BAND_BANDSTOP;
}

const char *besselNormName(BesselNorm n)
{
    return n >= 0 && n < BESSEL_NORM_COUNT ? kNormNames[n] : "";
}

int besselNormFromName(const char *name, BesselNorm *n)
{
    int i = nameIndex(kNormNames, BESSEL_NORM_COUNT, name);
    if (i < 0)
        return 0;
    *n = (BesselNorm)i;
    return 1;
}

FamilyRequest defaultFamilyRequest(FamilyType f, int order, double f0)
{
    FamilyRequest r;
    memset(&r, 0, sizeof r);
    r.family = f;
    r.order = order;
    r.band = BAND_LOWPASS;
    r.f0 = f0;
    r.fs = 44100;
    r.norm = BESSEL_PHASE;
    r.scale = SCALE_NONE;
    return r;
}

static FamilyDesign refuse(int misuse, const char *format, ...) __attribute__((format(printf, 2, 3)));
static FamilyDesign refuse(int misuse, const char *format, ...)
{
    FamilyDesign d;
    memset((void *)&d, 0, sizeof d);
    d.misuse = misuse;
    va_list ap;
    va_start(ap, format);
    vsnprintf(d.reason, sizeof d.reason, format, ap);
    va_end(ap);
    return d;
}

static Zpk squared(const Zpk &z)
{
    Zpk out = z;
    for (int i = 0; i < z.nz; i++)
        out.z[z.nz + i] = z.z[i];
    for (int i = 0; i < z.np; i++)
        out.p[z.np + i] = z.p[i];
    out.nz = 2 * z.nz;
    out.np = 2 * z.np;
    out.k = z.k * z.k;
    return out;
}

FamilyDesign makeFamilyDesign(const FamilyRequest &r)
{
    const FamilyRow &row = kFamilies[r.family];
    if (row.evenOnly) {
        if (r.order < 2 || r.order > kFamilyMaxOrder || r.order % 2)
            return refuse(1, "the order of %s must be even, from 2 to %d, not %d", row.name, kFamilyMaxOrder, r.order);
    } else if (r.order < 1 || r.order > kFamilyMaxOrder) {
        return refuse(1, "the order must be from 1 to %d, not %d", kFamilyMaxOrder, r.order);
    }
    if (row.crossoverOnly && bandTakesTwoEdges(r.band))
        return refuse(1, "%s is a low-pass or a high-pass, not a %s", row.name, bandTypeName(r.band));
    if (!rateUsable(r.fs))
        return refuse(0, "the rate must be %s", rateRangeText());
    double nyquist = r.fs / 2;
    if (bandTakesTwoEdges(r.band)) {
        if (!(r.f0 > 0 && r.f0 < r.f1 && r.f1 < nyquist))
            return refuse(0, "the edges must be 0 < F0 < F1 < %g Hz (half of %g Hz), not %g and %g", nyquist, r.fs,
                          r.f0, r.f1);
    } else if (!(r.f0 > 0 && r.f0 < nyquist)) {
        return refuse(0, "the frequency must be between 0 and %g Hz (half of %g Hz), not %g", nyquist, r.fs, r.f0);
    }
    if (row.ripple && !(r.rippleDb > 0 && std::isfinite(r.rippleDb)))
        return refuse(0, "the passband ripple must be above 0 dB, not %g", r.rippleDb);
    if (row.stop && !(r.stopDb > 0 && std::isfinite(r.stopDb)))
        return refuse(0, "the stopband attenuation must be above 0 dB, not %g", r.stopDb);
    if (row.ripple && row.stop && !(r.stopDb > r.rippleDb))
        return refuse(0, "the stopband attenuation (%g dB) must be more than the passband ripple (%g dB)", r.stopDb,
                      r.rippleDb);

    int order = row.evenOnly ? r.order / 2 : r.order;
    Zpk proto = row.prototype(r, order);
    double w0 = 4 * tan(M_PI * r.f0 / r.fs);
    Zpk analog;
    switch (r.band) {
    case BAND_HIGHPASS:
        analog = analogHighpass(proto, w0);
        break;
    case BAND_BANDPASS:
    case BAND_BANDSTOP: {
        double w1 = 4 * tan(M_PI * r.f1 / r.fs);
        double wo = sqrt(w0 * w1), bw = w1 - w0;
        analog = r.band == BAND_BANDPASS ? analogBandpass(proto, wo, bw) : analogBandstop(proto, wo, bw);
        break;
    }
    case BAND_LOWPASS:
    case BAND_TYPE_COUNT:
        analog = analogLowpass(proto, w0);
        break;
    }
    FamilyDesign d;
    memset((void *)&d, 0, sizeof d);
    d.zpk = bilinear(analog, 2);
    if (row.evenOnly)
        d.zpk = squared(d.zpk);
    Cascade c;
    if (!zpkCascade(d.zpk, r.fs, &c))
        return refuse(0, "the design has more sections than a cascade holds (%d)", kCascadeMaxSections);
    d.cascade = scaleCascade(c, r.scale);
    d.ok = 1;
    return d;
}
