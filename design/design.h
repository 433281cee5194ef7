// Filter designs mapped onto Polezo's one section: the audio-EQ cookbook's
// biquads, each split into its monic pole and zero factors and those turned
// into (frequency, radius) pairs. A design the section cannot express is
// refused with a sentence saying why, never mapped onto something else.
#ifndef POLEZO_DESIGN_DESIGN_H
#define POLEZO_DESIGN_DESIGN_H

#include "section.h"

enum DesignType {
    DESIGN_RESONATOR,   // the band-pass's poles, zeros at the origin
    DESIGN_BANDPASS,    // constant 0 dB peak, zeros at z = 1 and z = -1
    DESIGN_NOTCH,
    DESIGN_LOWPASS,
    DESIGN_HIGHPASS,
    DESIGN_ALLPASS,
    DESIGN_PEAK,        // gain in dB
    DESIGN_LOWSHELF,    // gain in dB, slope
    DESIGN_HIGHSHELF,   // gain in dB, slope
    DESIGN_DCBLOCK,     // the first-order DC blocker squared, from its corner
    DESIGN_TYPE_COUNT,
};

enum DesignWidth {
    WIDTH_Q,
    WIDTH_BANDWIDTH_HZ,
};

struct DesignRequest {
    DesignType type;
    double f0;          // Hz; the corner for dcblock
    DesignWidth width;
    double widthValue;  // Q, or the bandwidth in Hz
    double gainDb;      // peak and shelves
    double slope;       // shelves
    double fs;          // the sample rate the design is for, Hz
    int matched;        // poles by impulse invariance, magnitudes matched (matched.h)
};

struct Design {
    int ok;                 // 0: refused, and reason says why
    char reason[256];
    Section line;           // what to send to Polezo
    double b[3];            // the design's own coefficients, a[0] = 1
    double a[3];
    double gain;            // the design is gain times the section's H(z)
    double poleHz;          // where the pairs sit, against f0, at fs
    double zeroHz;
    double fs;              // the request's rate
};

const char *designTypeName(DesignType type);
// 1 and *type set when name is one of the names above, else 0.
int designTypeFromName(const char *name, DesignType *type);
int designTakesWidth(DesignType type);
int designTakesGain(DesignType type);
int designTakesSlope(DesignType type);

// The request a caller starts from: Q of 1/sqrt(2), 0 dB, slope 1, at the
// viewer's 44100 Hz.
DesignRequest defaultDesignRequest(DesignType type, double f0);

Design makeDesign(DesignRequest request);

// How far the line's filter, times the design's gain, is from the design
// itself: a float radius near 1 cannot carry every design. The largest
// difference in dB anywhere and where, and the largest in the passband
// (where the design is within 3 dB of its own peak) and where.
struct LineDeviation {
    double db, hz;
    double passbandDb, passbandHz;
};
LineDeviation lineDeviation(const Design &d);

// The pair whose factor in the viewer's arithmetic is 1 + c1 z^-1 + c2 z^-2:
// r = sqrt(c2), theta = acos(-c1 / 2r), and the frequency the viewer turns
// into theta (on the line, at 44100 Hz whatever the design's rate). 0 when the factor's roots are real and distinct (or c2 <= 0);
// c1 = c2 = 0 gives the pair at the origin.
int pairFromFactor(double c1, double c2, double *hz, double *radius);

#endif
