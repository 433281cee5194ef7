// The cascade as a running filter: each section in the transposed direct
// form II in double, the state kept from one block to the next, the gain on
// the input. No allocation, no I/O: a block at a time, section by section
// over the whole block, so that each section's five numbers stay in
// registers while the samples stream past.
#ifndef POLEZO_CASCADE_CASCADE_RUN_H
#define POLEZO_CASCADE_CASCADE_RUN_H

#include "cascade.h"

struct CascadeRun {
    Cascade cascade;      // what runs now
    Cascade from, to;     // a change on its way: from -> to in rampLength samples
    int rampLength, rampDone;
    double s1[kCascadeMaxSections], s2[kCascadeMaxSections];
};

// At rest, to run c.
void cascadeRunStart(CascadeRun *r, const Cascade &c);

// Moves to c over the next samples samples, every coefficient and the gain
// in a straight line from where the run is, the state kept: each section's
// (a1, a2) stays inside the stable triangle all the way when both ends are
// inside it. c has as many sections as the cascade running; samples 0
// moves at once.
void cascadeRunRetarget(CascadeRun *r, const Cascade &c, int samples);

// n samples of in through the chain into out (in and out may be the same).
void cascadeRunBlock(CascadeRun *r, const double *in, double *out, int n);

#endif
