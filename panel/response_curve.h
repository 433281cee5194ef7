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
// sectionPeak gives it, found once by the caller) and every zero on the unit
// circle that the axis shows, those at -inf dB, all in order of frequency;
// y in dB, gainDb added.
int magnitudeDb(SectionCoefficients c, Peak peak, double gainDb, FreqAxis axis, int columns,
                CurvePoint out[kMaxCurvePoints]);
// The same with y as a fraction of the dB axis, those at -inf at the floor.
int magnitudeCurve(SectionCoefficients c, Peak peak, FreqAxis axis, DbAxis db, int columns,
                   CurvePoint out[kMaxCurvePoints]);

// What the automatic dB range is chosen from: the lowest and highest finite
// values of a curve in dB, and whether it reaches -inf.
struct CurveExtent {
    double lowest, highest;  // NaN when no value is finite
    int reachesMinusInf;
};
CurveExtent curveExtent(const CurvePoint *db, int n);

// A stretch of a curve in dB beyond the top (above 1) or the bottom of an
// axis, from x0 to x1; a dip to -inf (a zero on the circle) is one below.
struct OffAxisRun {
    double x0, x1;
    int above;
};
const int kMaxOffAxisRuns = 32;
int offAxisRuns(const CurvePoint *db, int n, DbAxis axis, OffAxisRun out[kMaxOffAxisRuns]);

// Where a mark's label of `height` (a fraction of the plot's height) goes at
// x, given the curve as fractions of the axis: at the top or at the bottom,
// whichever keeps further from the curve within halfWidth of x; `top` first
// when both are clear. Returns the fraction at the label's lower edge.
double labelPlace(const CurvePoint *curve, int n, double x, double halfWidth, double height, int top);

// A mark's letter as a box, in fractions of the plot's area (y from the
// bottom). Each mark offers its places in order of preference; the first
// that overlaps no letter placed before it is chosen[i], else its first.
struct LetterBox {
    double x, y, w, h;
};
void placeLetters(const LetterBox (*places)[4], int n, int chosen[]);

// Phase in degrees, -180 at the bottom and 180 at the top; a wrap from one
// edge to the other breaks the line.
int phaseCurve(SectionCoefficients c, FreqAxis axis, int columns, CurvePoint out[kMaxCurvePoints]);

// The least and greatest group delay over the columns of a plot, for its
// axis; NaN where the delay has no value are passed by.
DelayAxis groupDelayAxis(SectionCoefficients c, FreqAxis axis, int columns);
// The same axis in milliseconds (delayAxisMs) at the axis's rate, as the
// plot labels it.
DelayAxis groupDelayAxisMs(SectionCoefficients c, FreqAxis axis, int columns);

// The group delay in samples against `delay`; a column where it has no value
// (exactly at a zero on the unit circle) is left out and breaks the line.
int groupDelayCurve(SectionCoefficients c, FreqAxis axis, DelayAxis delay, int columns,
                    CurvePoint out[kMaxCurvePoints]);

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
