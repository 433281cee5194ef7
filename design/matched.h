// Designs that keep their analog shape near fs / 2 (--matched): the poles
// placed by impulse invariance (z = e^(sT) of the analog prototype's), and
// the numerator chosen to match the prototype's magnitude at 0 Hz, at f0
// and at fs / 2, after M. Vicanek, "Matched Second Order Digital Filters"
// (2016), and for the peak S. J. Orfanidis, "Digital Parametric Equalizer
// Design With Prescribed Nyquist-Frequency Gain" (1997).
//
// The section holds one conjugate pair of zeros (or a double real one, or
// the fixed zeros): where the three magnitudes need two different real
// zeros, the match is at 0 Hz and f0 with the double real zero that meets
// both, and fs / 2 comes as near as that allows; the low-pass always is so.
#ifndef POLEZO_DESIGN_MATCHED_H
#define POLEZO_DESIGN_MATCHED_H

#include "design_limits.h"

// Whether --matched applies to the type.
int designCanMatch(DesignType type);

// The matched design of a request whose inputs checkInputs and the width or
// slope have passed (t holds them); its pairs on the line as split makes
// them.
Design matchedDesign(const DesignRequest &r, const Terms &t);

#endif
