// The analog low-pass prototypes, normalised as scipy.signal's buttap,
// cheb1ap, cheb2ap, ellipap and besselap are: Butterworth -3 dB at 1 rad/s;
// Chebyshev I and elliptic at the edge of the passband's ripple; Chebyshev
// II at the edge of the stopband; Bessel by its norm.
#ifndef POLEZO_FAMILIES_PROTOTYPES_H
#define POLEZO_FAMILIES_PROTOTYPES_H

#include "zpk.h"

enum BesselNorm {
    BESSEL_PHASE,   // the phase halfway at 1 rad/s, Butterworth's asymptotes
    BESSEL_DELAY,   // a group delay of 1 s at 0 rad/s
    BESSEL_MAG,     // -3 dB at 1 rad/s
    BESSEL_NORM_COUNT,
};

Zpk butterworthPrototype(int n);
Zpk chebyshev1Prototype(int n, double rippleDb);
Zpk chebyshev2Prototype(int n, double stopDb);
Zpk ellipticPrototype(int n, double rippleDb, double stopDb);
Zpk besselPrototype(int n, BesselNorm norm);

#endif
