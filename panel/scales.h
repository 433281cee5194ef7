// The panel's scales, as plain functions of values: slider positions (0..1)
// to frequencies and radii and back, the values a slider gives made tidy,
// and the response plot's axes with their ticks.
#ifndef POLEZO_PANEL_SCALES_H
#define POLEZO_PANEL_SCALES_H

#include "constants.h"

const double kSliderLowHz = 1;         // the frequency sliders' left end; 0 is typed
const double kRadiusMax = 1.1;         // the radius sliders' right end
// How far a typed radius goes: past what any design makes (an all-pass's
// zeros lie at the inverse of its poles' radius), and r^2 still a float.
const double kRadiusTypedMax = 1e6;

// Log scale from kSliderLowHz to kNyquistHz; positions outside 0..1 are clamped.
double freqFromPosition(double p);
// 0 for anything at or below kSliderLowHz.
double positionFromFreq(double hz);

// Four stretches, so that 0.9, 0.99, 0.999 and 0.9999 each sit a sixth of the
// slider apart and 1 itself is a plain stop:
//   0 .. 0.3     0 .. 0.9 linear
//   0.3 .. 0.75  0.9 .. 0.9999, one decade of 1 - r every 0.15
//   0.75 .. 0.79 0.9999 .. 1.0001 linear, with 1 a detent of its own from
//                0.765 to 0.775, two slider steps either side of 0.77
//   0.79 .. 1    1.0001 .. 1.1, one decade of r - 1 every 0.07
double radiusFromPosition(double p);
double positionFromRadius(double r);

// One slider step per pixel of travel (the sliders are 400 wide less their
// knob), which is also what an arrow key nudges, on a slider or in the
// z-plane: 2.5 % of a frequency, a fortieth of a radius decade near 1.
const double kSliderStep = 1.0 / 400;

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
    double lo, hi;  // Hz at the left and right ends, at the rate fs
    double fs = kSampleRate;  // the rate: hi is fs / 2 on the whole axis
};

FreqAxis freqAxis(FreqAxisKind kind, double fs = kSampleRate);
// The same, with a log axis reaching down past the lowest of hz[0..n) that
// lies near or below its 20 Hz: to the 1-2-5 step under a third below it, at
// most down to kLowestAxisHz. 0 Hz and below are not looked at.
const double kLowestAxisHz = 0.01;
FreqAxis freqAxisShowing(FreqAxisKind kind, const double *hz, int n, double fs = kSampleRate);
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

// The automatic range of a curve from its lowest and highest finite values
// over the shown frequencies: a little room on either side, rounded out to
// half a tick step, at least kMinDbSpan. A curve that reaches -inf (a zero
// on the unit circle) gets a floor kDbSpan below its highest value instead
// of its lowest; at most kMaxDbSpan, with the top kept.
const double kMinDbSpan = 1;
const double kMaxDbSpan = 400;
DbAxis autoDbAxis(double lowestDb, double highestDb, int reachesMinusInf);
// The wheel and the drag: a range `factor` times as tall about aboutDb, and
// one moved up by byDb. The span stays within kMinDbSpan..kMaxDbSpan.
DbAxis zoomDbAxis(DbAxis axis, double aboutDb, double factor);
DbAxis panDbAxis(DbAxis axis, double byDb);

// The smallest of 1, 2, 5 times a power of ten at or above x > 0.
double niceStepAbove(double x);
// 0 at the bottom, 1 at the top, clamped; -inf (a zero on the unit circle)
// and NaN go to the floor.
double dbFraction(DbAxis axis, double db);

struct Tick {
    double value;
    int labelled;      // 1 for a tick that carries a label
};

const int kMaxTicks = 64;

// Log axis: 1, 2, 5 of every decade labelled (20, 50, 100 ... 20k), every
// 1-9 step between them unlabelled. Linear: a labelled tick every 5 kHz, one
// every 1 kHz between. A zoomed axis, of either kind, with fewer than three
// of those labels: labelled every niceStepAbove(width / 5) (56, 58 ... 64 Hz
// from 55 to 65), a tick every fifth of that between, a quarter of a 2.
int freqTicks(FreqAxis axis, Tick out[kMaxTicks]);
// Labelled every niceStepAbove(span / 5), a tick halfway between: on an
// 80 dB span every 10 dB, labelled every 20 dB.
int dbTicks(DbAxis axis, Tick out[kMaxTicks]);
// A dB tick's label: "-20", "2.5", never "-0".
void formatDbTick(double db, char *buf, int size);
// Which labels of ticks fit: label i, width[i] pixels wide, centred at
// x[i] in increasing order, is kept (keep[i] = 1) when it clears every kept
// one by gap pixels. The major ones (a decade's 1, 10, 100) are placed
// first, then the rest in order where they fit, so that no two overlap.
void fitTickLabels(const double *x, const double *width, const int *major, int n, double gap, int *keep);

// "0.5", "20", "500", "1k", "2.5k", "20k"
void formatHz(double hz, char *buf, int size);

// The group delay's axis, in samples: lo..hi widened to whole ticks of 1, 2
// or 5 times a power of ten, four to ten of them, never less than a sample
// from bottom to top.
struct DelayAxis {
    double bottom, top, step;
};
DelayAxis delayAxis(double lo, double hi);
// The same for lo..hi in samples shown in milliseconds at fs: ticks on
// tidy ms values, never less than a sample tall; and such an axis in
// samples again, for delayFraction of a delay in samples.
DelayAxis delayAxisMs(double lo, double hi, double fs);
DelayAxis delayAxisInSamples(DelayAxis ms, double fs);
// 0 at the bottom, 1 at the top, clamped.
double delayFraction(DelayAxis axis, double samples);
// One labelled tick a step, bottom to top.
int delayTicks(DelayAxis axis, Tick out[kMaxTicks]);

#endif
