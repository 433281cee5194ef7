// A against B: the cascade the panel tunes beside the one kept as B, as
// numbers for the readout that says how far apart they are and where.
// Plain functions of values; the FLTK thread calls them after a change.
#ifndef POLEZO_PANEL_COMPARE_H
#define POLEZO_PANEL_COMPARE_H

#include "cascade.h"
#include "panel_file.h"

// A chain as it is heard and drawn: the bypassed sections left out, and
// with every section bypassed, one that passes the signal unchanged.
Cascade audibleCascade(const PanelChain &c);

// Magnitudes are compared within these, so that a zero on the unit circle
// (-inf dB) or a pole on it (+inf) gives a difference a readout can show,
// at the right frequency.
const double kCompareFloorDb = -300;
const double kCompareCeilingDb = 300;

struct Difference {
    double hz;   // where |A - B| in dB is largest, 0..fs/2 of a's rate
    double db;   // A - B there: positive where A is the louder
};

// Over 0..fs/2: a scan in even and in geometric steps with every pole's and
// zero's frequency of either, refined between the neighbours of its best
// points by golden sections to a relative width of 1e-12. Filters that
// agree everywhere give 0 dB at 0 Hz.
Difference largestDifference(const Cascade &a, const Cascade &b);

#endif
