// The numbers the response plot draws, as plain functions: points of the
// magnitude and phase curves and the places of the markers, as fractions of
// the plot's area (x from the left, y from the bottom).
#ifndef POLEZO_PANEL_RESPONSE_CURVE_H
#define POLEZO_PANEL_RESPONSE_CURVE_H

#include "analysis.h"
#include "scales.h"
#include "section.h"

struct CurvePoint {
    double x, y;
    int breakBefore;  // no line from the point before (the phase wrapping)
};

const int kMaxCurveColumns = 4096;
const int kMaxCurvePoints = kMaxCurveColumns + 8;

// One point per column of a plot `columns` wide, plus the peak (as
// sectionPeak gives it, found once by the caller for the dB axis too) and
// every zero on the unit circle that the axis shows, those at the floor, all
// in order of frequency.
int magnitudeCurve(SectionCoefficients c, Peak peak, FreqAxis axis, DbAxis db, int columns,
                   CurvePoint out[kMaxCurvePoints]);

// Phase in degrees, -180 at the bottom and 180 at the top; a wrap from one
// edge to the other breaks the line.
int phaseCurve(SectionCoefficients c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints]);

struct Marker {
    double x;
    double hz;
    int pole;   // 1 pole, 0 zero
};

// Where the pole and zero frequencies fall on the axis; pairs at the origin
// (radius 0) have no frequency to mark, and the fixed zeros sit at 0 and
// 22050 Hz.
int frequencyMarkers(Section s, FreqAxis axis, Marker out[4]);

#endif
