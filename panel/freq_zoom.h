// Looking closer at the plot's frequency axis: the wheel over the axis
// zooms about the frequency under the pointer, a drag pans, a double-click
// gives back the whole range, as the dB axis does. Plain functions of
// values: the axis shown, the whole one it lies within (freqAxisShowing's
// for the section), the pointer's frequency or the drag's distance.
#ifndef POLEZO_PANEL_FREQ_ZOOM_H
#define POLEZO_PANEL_FREQ_ZOOM_H

#include "scales.h"

// The narrowest an axis goes: a log axis to highest / lowest of this, a
// linear one to this share of its highest frequency, so that a tick's
// label in six figures still names it, and 0.01 Hz at least.
const double kMinFreqRatio = 1.0001;
const double kMinLinearSpanHz = 0.01;

// The axis `factor` times as wide about aboutHz (below 1: closer), within
// `whole`: a zoom out past it gives it exactly, a zoom in stops at the
// narrowest, and aboutHz keeps its place on the axis while neither stops it.
FreqAxis zoomFreqAxis(FreqAxis axis, FreqAxis whole, double aboutHz, double factor);

// The axis moved by `fraction` of its own width, towards higher frequencies
// when positive (a log axis by a share of its octaves), and stopped at
// whole's ends with its width kept.
FreqAxis panFreqAxis(FreqAxis axis, FreqAxis whole, double fraction);

// 1 when axis shows all of whole.
int freqAxisIsWhole(FreqAxis axis, FreqAxis whole);

// The axis a person zoomed, on a whole that has changed under it (a new
// section reaching lower, another rate): the same range where it still lies
// within, else moved and narrowed into it.
FreqAxis keepFreqAxisWithin(FreqAxis axis, FreqAxis whole);

#endif
