// What one line does, as numbers: the coefficients exactly as the viewer
// computes them, the roots, stability, and the frequency response of that
// filter, H(z) = (1 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2).
#ifndef POLEZO_DESIGN_ANALYSIS_H
#define POLEZO_DESIGN_ANALYSIS_H

#include "section.h"

#include <cstddef>

struct SectionCoefficients {
    float a1, a2;   // feedback, as the viewer runs it
    float b1, b2;   // feed-forward
};

// The viewer's own arithmetic (src/filter.cpp), fixed zeros included.
SectionCoefficients sectionCoefficients(Section s);

// Whether the viewer's arithmetic makes a filter of s: 0 when a field is not
// a finite number or a coefficient overflows a float, with the reason in
// why; else 1.
int sectionUsable(Section s, char *why, size_t size);

// The common convention (scipy.signal, MATLAB): b = [1, b1, b2], a = [1, -a1, -a2].
struct TransferFunction {
    double b[3];
    double a[3];
};
TransferFunction transferFunction(SectionCoefficients c);

struct Root {
    double re, im;
    double radius;
    double angle;   // radians
    double hz;      // angle as a frequency on the line, at 44100 Hz
};

// Roots of z^2 + c1 z + c2 for each pair, the upper (or larger real) first.
struct SectionRoots {
    Root poles[2];
    Root zeros[2];
};
SectionRoots sectionRoots(SectionCoefficients c);

enum Stability {
    STABLE,          // both poles inside the unit circle
    ON_UNIT_CIRCLE,
    UNSTABLE,
};
Stability sectionStability(SectionCoefficients c);
const char *stabilityName(Stability s);

struct ResponsePoint {
    double db;        // -inf at a zero on the unit circle
    double phaseDeg;
};

// In double, through the sin^2(w/2) form, so radii near 1 stay accurate at
// low frequencies.
ResponsePoint sectionResponse(SectionCoefficients c, double hz);

// The group delay -d(phase)/dw in samples at hz, summed over the roots:
// each root r e^jt adds (or, a pole, takes away)
//   (r^2 - r cos(w - t)) / (1 - 2 r cos(w - t) + r^2).
// A root on the unit circle adds 1/2 on either side of it, which is the
// limit there; exactly at it the phase jumps by 180 degrees and the delay
// is NaN.
double sectionGroupDelay(SectionCoefficients c, double hz);

// The magnitude in dB of (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
// in double coefficients (a design's own, a[0] = 1), in the same forms, at
// a frequency on the line (44100 Hz).
double biquadResponseDb(const double b[3], const double a[3], double hz);

struct Peak {
    double hz;
    double db;
};
Peak sectionPeak(SectionCoefficients c);

// The same four in double: a point between two sections, as a ramp plays it.
struct SectionTerms {
    double a1, a2, b1, b2;
};
Peak termsPeak(SectionTerms c);
// Its gain alone, as a ratio, in a fraction of the time.
double termsPeakGain(SectionTerms c);

// The -3 dB bandwidth in Hz of the pole pair alone around its peak; NaN when
// the pair does not resonate (no peak with a -3 dB point on both sides).
double poleBandwidthHz(SectionCoefficients c);

// The same at a rate fs: frequencies in and out in Hz at fs (rate.h), the
// group delay still in samples, which a rate does not change.
ResponsePoint sectionResponseAt(SectionCoefficients c, double hz, double fs);
double sectionGroupDelayAt(SectionCoefficients c, double hz, double fs);
Peak sectionPeakAt(SectionCoefficients c, double fs);
double poleBandwidthAt(SectionCoefficients c, double fs);
double rootHzAt(Root root, double fs);

#endif
