// A filter of any order as a chain of second-order sections: the sections in
// the order a signal runs through them, the gain in front of them all, and
// the sample rate they were designed for. A plain value, as scipy's sos is:
// designs return it, the analysis, the export formats and the running
// filter take it, and one line for Polezo is the cascade of one section.
//
// Each section is b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 in
// double, in the scipy/MATLAB sign convention. The first-order part of an
// odd-order design is a section with b2 = a2 = 0: one real pole and one
// real zero, the other root of each at the origin.
#ifndef POLEZO_CASCADE_CASCADE_H
#define POLEZO_CASCADE_CASCADE_H

#include "section.h"

// More sections than any design here makes (order 24 band-pass: 24), with
// room for hand-made chains; a file of more is refused with this number.
const int kCascadeMaxSections = 64;

struct CascadeSection {
    double b[3];   // b0, b1, b2
    double a[3];   // a[0] is 1 in every section of a cascade
};

struct Cascade {
    int count;     // sections in use, 1 to kCascadeMaxSections
    CascadeSection sections[kCascadeMaxSections];
    double gain;   // multiplies the whole chain
    double fs;     // sample rate in Hz
};

// One root of a section's numerator or denominator.
struct CascadeRoot {
    double re, im;
};

// The roots of b0 z^2 + b1 z + b2 (zeros) and z^2 + a1 z + a2 (poles), the
// upper one (or the larger real one) first. A numerator with b0 = 0 has
// fewer finite zeros: nZeros says how many.
struct CascadeSectionRoots {
    CascadeRoot poles[2];
    CascadeRoot zeros[2];
    int nZeros;
};
CascadeSectionRoots cascadeSectionRoots(const CascadeSection &s);

// The section with a viewer line's coefficients, in double exactly as the
// viewer rounds them; its sample rate is the viewer's.
CascadeSection cascadeSectionOfLine(Section line);

// A cascade of one section: the line, with the gain it leaves out.
Cascade cascadeOfLine(Section line, double gain);

// The line Polezo draws for s, when it can: the viewer shows a conjugate
// pair, a double real root, the origin, or the fixed zeros at z = 1 and
// z = -1, for the poles and for the zeros, with no gain. The two real roots
// of a first-order part (or any two unequal real roots) it cannot show:
// then 0, with the reason in why. Frequencies are at the viewer's own rate,
// from the roots' angles, whatever rate the cascade has.
int cascadeSectionLine(const CascadeSection &s, Section *line, char *why, int size);

// Whether every number of the cascade is finite, its count in range and each
// a0 = 1; the reason in why when not.
int cascadeValid(const Cascade &c, char *why, int size);

// 1 when every section's poles lie inside the unit circle.
int cascadeStable(const Cascade &c);

#endif
