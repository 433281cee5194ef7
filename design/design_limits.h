// Inside the design library: what a request may be. The inputs checked
// and turned into the cookbook's terms, refused with the reason when the
// section cannot hold the design; and designs whose poles the viewer's
// float arithmetic puts on the unit circle (or on the real axis, for a pair
// that is complex), refused with the input at fault and the range that works.
#ifndef POLEZO_DESIGN_DESIGN_LIMITS_H
#define POLEZO_DESIGN_DESIGN_LIMITS_H

#include "design.h"

// What the limits need of a type, from its row in design.cpp's table: they
// know nothing else of the designs, and bisect on the formulas handed down.
struct DesignKind {
    const char *name;
    int takesWidth, takesGain, takesSlope;
    // The design as the formulas give it: ok 0 with an empty reason when its
    // poles came out real by rounding, ok 1 even with a pole radius of 1.
    Design (*formula)(DesignRequest r);
};

// What every formula starts from, the request's inputs checked.
struct Terms {
    double f0;
    double fs;      // the rate, Hz
    double cs, sn;  // cos w0, sin w0
    double omc;     // 1 - cos w0 without cancellation
    double opc;     // 1 + cos w0 likewise, near 22050 Hz
    double A;       // 10^(dB/40): the peak's zeros and poles differ by A and 1/A
    double alpha;   // from Q, the bandwidth or the slope; 0 for a type with none
};

Design refuseDesign(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Each 0 with the refusal in *d when the request is outside what the type
// can be: an input the type takes that is not a number it can work with, a
// width that makes its poles (or a boosting peak's zeros) real, a slope no
// shelf of conjugate pairs has at its gain. Else 1, and alpha set in *t.
int checkInputs(const DesignRequest &r, const DesignKind &k, Design *d);
int widthAlpha(const DesignRequest &r, const DesignKind &k, Terms *t, Design *d);
int slopeAlpha(const DesignRequest &r, const DesignKind &k, Terms *t, Design *d);

// The refusal of a request whose poles round onto the unit circle, naming
// the input at fault and its range.
Design refuseRounding(DesignRequest r, const DesignKind &k);

// Whether the line of a design the formulas gave is a stable filter in the
// viewer's float arithmetic.
int lineHolds(const Design &d);

#endif
