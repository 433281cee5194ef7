// A filter as its zeros, poles and gain, on the way from an analog
// prototype to a cascade: the frequency transforms of the prototype, the
// bilinear transform, and the pairing of the digital roots into sections.
// The conventions are scipy.signal's (lp2lp_zpk, lp2hp_zpk, lp2bp_zpk,
// lp2bs_zpk, bilinear_zpk, zpk2sos with pairing 'keep_odd'), derived from
// their formulas, so that a design here has scipy's poles, zeros and gain.
#ifndef POLEZO_FAMILIES_ZPK_H
#define POLEZO_FAMILIES_ZPK_H

#include "cascade.h"

#include <complex>

// An order-24 band design has 48 roots of each kind.
const int kZpkMaxRoots = 2 * kCascadeMaxSections;

struct Zpk {
    int nz, np;
    std::complex<double> z[kZpkMaxRoots];
    std::complex<double> p[kZpkMaxRoots];
    double k;
};

// The analog frequency transforms of a prototype normalised to 1 rad/s: to
// a low-pass or high-pass at wo, a band-pass or band-stop at centre wo and
// width bw, all in rad/s.
Zpk analogLowpass(const Zpk &proto, double wo);
Zpk analogHighpass(const Zpk &proto, double wo);
Zpk analogBandpass(const Zpk &proto, double wo, double bw);
Zpk analogBandstop(const Zpk &proto, double wo, double bw);

// s = 2 fs (z - 1) / (z + 1); zeros at infinity go to z = -1.
Zpk bilinear(const Zpk &analog, double fs);

// The digital roots paired into sections as scipy's zpk2sos does with
// 'keep_odd': each pole pair, the one nearest the unit circle first, takes
// the zeros nearest it, and sections are placed from the last backwards,
// so that the sections with the sharpest poles come last, where the
// sections before them have already taken away what they would boost. The
// sections are monic; the gain stays in front. 0 when the roots are more
// than a cascade holds.
int zpkCascade(const Zpk &digital, double fs, Cascade *out);

enum CascadeScale {
    SCALE_NONE,   // every section monic, the gain in front
    SCALE_LINF,   // each section's output peaks at 0 dB for a full-scale sine in
    SCALE_L2,     // each section's output has the energy of the input's impulse
    CASCADE_SCALE_COUNT,
};
const char *cascadeScaleName(CascadeScale s);
int cascadeScaleFromName(const char *name, CascadeScale *s);

// The gain spread over the sections' numerators as s says, the front gain
// then 1: every section but the last brings the chain so far to 0 dB at
// its peak (linf) or to unit energy (l2); the last gives the whole its gain.
Cascade scaleCascade(const Cascade &c, CascadeScale s);

#endif
