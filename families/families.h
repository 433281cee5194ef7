// Designs of any order, as cascades: Butterworth, Chebyshev I and II,
// elliptic, Bessel and Linkwitz-Riley, each a low-pass, high-pass,
// band-pass or band-stop. Each is an analog prototype (prototypes.cpp),
// moved to its frequencies (prewarped for the bilinear transform, as
// scipy.signal does), made digital by the bilinear transform and paired into
// sections (zpk.cpp). The names, orders and the meaning of each frequency
// follow scipy.signal's butter, cheby1, cheby2, ellip and bessel.
//
// A family is one row of kFamilies (families.cpp): its name, what it takes
// and its prototype.
#ifndef POLEZO_FAMILIES_FAMILIES_H
#define POLEZO_FAMILIES_FAMILIES_H

#include "cascade.h"
#include "prototypes.h"
#include "zpk.h"

enum FamilyType {
    FAMILY_BUTTER,
    FAMILY_CHEBY1,   // --ripple
    FAMILY_CHEBY2,   // --stop
    FAMILY_ELLIP,    // --ripple and --stop
    FAMILY_BESSEL,   // --norm
    FAMILY_LR,       // Linkwitz-Riley: a Butterworth of half the order, squared
    FAMILY_TYPE_COUNT,
};

enum BandType {
    BAND_LOWPASS,
    BAND_HIGHPASS,
    BAND_BANDPASS,   // F0 and F1: band types double the order
    BAND_BANDSTOP,
    BAND_TYPE_COUNT,
};

const int kFamilyMaxOrder = 24;

struct FamilyRequest {
    FamilyType family;
    int order;           // 1 to 24; Linkwitz-Riley 2, 4, ..., 24
    BandType band;
    double f0, f1;       // Hz; f1 for the band types only
    double fs;
    double rippleDb;     // cheby1, ellip: the passband's ripple
    double stopDb;       // cheby2, ellip: the stopband's least attenuation
    BesselNorm norm;
    CascadeScale scale;
};

struct FamilyDesign {
    int ok;              // 0: refused, and reason says why
    int misuse;          // refused for an order out of range: a usage error
    char reason[256];
    Zpk zpk;             // the digital roots and gain
    Cascade cascade;     // paired, ordered and scaled
};

const char *familyName(FamilyType f);
int familyFromName(const char *name, FamilyType *f);
int familyTakesRipple(FamilyType f);
int familyTakesStop(FamilyType f);
int familyTakesNorm(FamilyType f);
// 1 when the family is designed only as a low-pass or high-pass.
int familyCrossoverOnly(FamilyType f);

const char *bandTypeName(BandType b);
int bandTypeFromName(const char *name, BandType *b);
int bandTakesTwoEdges(BandType b);

const char *besselNormName(BesselNorm n);
int besselNormFromName(const char *name, BesselNorm *n);

// The request with scipy's defaults: a low-pass at 44100 Hz, Bessel's phase
// norm, no scaling; ripple and attenuation 0, which a family that takes
// them refuses until they are set.
FamilyRequest defaultFamilyRequest(FamilyType f, int order, double f0);

FamilyDesign makeFamilyDesign(const FamilyRequest &r);

#endif
