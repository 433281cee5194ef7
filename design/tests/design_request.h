// A design request written in one line, for the tests of the designs and
// of their limits.
#ifndef POLEZO_DESIGN_TESTS_DESIGN_REQUEST_H
#define POLEZO_DESIGN_TESTS_DESIGN_REQUEST_H

#include "constants.h"
#include "design.h"

#include <cmath>

inline DesignRequest req(DesignType type, double f0, DesignWidth width, double value, double gainDb = 0,
                         double slope = 1)
{
    return {type, f0, width, value, gainDb, slope, kSampleRate, 0};
}

const double kNaN = NAN, kInf = INFINITY;

#endif
