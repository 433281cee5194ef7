// The panel's scales, as plain functions of values: slider positions (0..1)
// to frequencies and radii and back, the values a slider gives made tidy,
// and the response plot's axes with their ticks.
#ifndef POLEZO_PANEL_SCALES_H
#define POLEZO_PANEL_SCALES_H

#include "constants.h"

const double kSliderLowHz = 1;         // the frequency sliders' left end; 0 is typed
const double kRadiusMax = 1.1;         // the radius sliders' right end

// Log scale from kSliderLowHz to kNyquistHz; positions outside 0..1 are clamped.
double freqFromPosition(double p);
// 0 for anything at or below kSliderLowHz.
double positionFromFreq(double hz);

// Four stretches, so that 0.9, 0.99, 0.999 and 0.9999 each sit a sixth of the
// slider apart and 1 itself is a plain stop:
//   0 .. 0.3     0 .. 0.9 linear
//   0.3 .. 0.75  0.9 .. 0.9999, one decade of 1 - r every 0.15
//   0.75 .. 0.79 0.9999 .. 1.0001 linear, 1 at 0.77
//   0.79 .. 1    1.0001 .. 1.1, one decade of r - 1 every 0.07
double radiusFromPosition(double p);
double positionFromRadius(double r);

// What a slider sends: four significant figures of a frequency; three of a
// radius's distance from 1 near the circle, three decimals below 0.9.
double tidyFreq(double hz);
double tidyRadius(double r);

// ---- the response plot's axes ----------------------------------------------

enum FreqAxisKind {
    AXIS_LOG,       // 20 Hz .. 22050 Hz
    AXIS_LINEAR,    // 0 .. 22050 Hz, as the angles on the viewer's unit circle
};

struct FreqAxis {
    FreqAxisKind kind;
    double lo, hi;  // Hz at the left and right ends
};

FreqAxis freqAxis(FreqAxisKind kind);
// 0 at the left end, 1 at the right; outside 0..1 off the axis, -1 for a
// frequency a log axis cannot show (0 Hz and below).
double freqFraction(FreqAxis axis, double hz);
double freqAtFraction(FreqAxis axis, double fraction);

const double kDbSpan = 80;

struct DbAxis {
    double top, bottom;  // dB
};

// A span of kDbSpan whose top is the first multiple of 10 dB at least 2 dB
// above the peak, so the curve never touches the frame.
DbAxis dbAxis(double peakDb);
// 0 at the bottom, 1 at the top, clamped; -inf (a zero on the unit circle)
// and NaN go to the floor.
double dbFraction(DbAxis axis, double db);

struct Tick {
    double value;
    int labelled;      // 1 for a tick that carries a label
};

const int kMaxTicks = 64;

// Log axis: 20, 50, 100, 200, 500, 1k ... 20k labelled, every 1-9 step
// between them unlabelled. Linear: a labelled tick every 5 kHz, one every
// 1 kHz between.
int freqTicks(FreqAxis axis, Tick out[kMaxTicks]);
// Every 10 dB, labelled every 20 dB.
int dbTicks(DbAxis axis, Tick out[kMaxTicks]);
// "20", "500", "1k", "2.5k", "20k"
void formatHz(double hz, char *buf, int size);

#endif
