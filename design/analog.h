// The analog filter a design stands for: the cookbook's s-domain prototype
// of each type, evaluated at s = j f / f0, and how far a design's digital
// response lies from it. Near fs / 2 the bilinear transform cramps every
// cookbook design; this is the measure of it.
#ifndef POLEZO_DESIGN_ANALOG_H
#define POLEZO_DESIGN_ANALOG_H

#include "design.h"

// |H(j 2 pi f)| in dB of the request's analog prototype; -inf at a zero.
// The width as a Q (a bandwidth in Hz is Q = f0 / bw, the analog band's),
// the shelves' Q from their slope as the cookbook has it.
double analogPrototypeDb(const DesignRequest &r, double hz);

// The largest difference in dB between the design (its own b and a, the
// gain included) and the prototype from 0 Hz up to 0.9 fs / 2, and where;
// frequencies where either is -inf are passed by.
struct AnalogDeviation {
    double db, hz;
};
const double kAnalogDeviationTop = 0.9;  // of fs / 2
AnalogDeviation analogDeviation(const DesignRequest &r, const Design &d);

#endif
