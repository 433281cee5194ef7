// What a cascade does, as numbers: the response is the product of its
// sections' responses and the gain, the group delay the sum of theirs, each
// section evaluated in double in the sin^2(w/2) form the line's analysis
// uses, so that sections with roots near z = 1 or z = -1 keep their digits.
#ifndef POLEZO_CASCADE_CASCADE_RESPONSE_H
#define POLEZO_CASCADE_CASCADE_RESPONSE_H

#include "cascade.h"

struct CascadeResponse {
    double db;        // -inf at a zero on the unit circle
    double phaseDeg;  // in (-180, 180]
};

// Of one section alone, at hz of rate fs (its gain not included).
CascadeResponse cascadeSectionResponse(const CascadeSection &s, double fs, double hz);

// Of the sections first to last - 1, with the gain when withGain; the whole
// cascade is 0, count, 1.
CascadeResponse cascadePartResponse(const Cascade &c, int first, int last, int withGain, double hz);
CascadeResponse cascadeResponse(const Cascade &c, double hz);

// In samples: the sum over every root of its share, as for the line.
double cascadeSectionGroupDelay(const CascadeSection &s, double fs, double hz);
double cascadeGroupDelay(const Cascade &c, double hz);

struct CascadePeak {
    double hz;
    double db;
};
// The highest magnitude of sections first to last - 1 (with the gain when
// withGain) between 0 Hz and fs/2: a dense scan, refined around its best
// points to a relative width of 1e-12.
CascadePeak cascadePartPeak(const Cascade &c, int first, int last, int withGain);

#endif
