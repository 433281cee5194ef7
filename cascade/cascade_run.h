// The cascade as a running filter: each section in the transposed direct
// form II in double, the state kept from one block to the next, the gain on
// the input. No allocation, no I/O: a block at a time, section by section
// over the whole block, so that each section's five numbers stay in
// registers while the samples stream past.
#ifndef POLEZO_CASCADE_CASCADE_RUN_H
#define POLEZO_CASCADE_CASCADE_RUN_H

#include "cascade.h"

struct CascadeRun {
    Cascade cascade;
    double s1[kCascadeMaxSections], s2[kCascadeMaxSections];
};

// At rest, to run c.
void cascadeRunStart(CascadeRun *r, const Cascade &c);

// n samples of in through the chain into out (in and out may be the same).
void cascadeRunBlock(CascadeRun *r, const double *in, double *out, int n);

#endif
