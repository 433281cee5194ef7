// The magnitude response in dB against frequency, with markers at the pole
// and zero frequencies and, as an option, the phase. The panel's one widget
// subclass: FLTK has no plot. One instance per process; what it shows is set
// through the functions below and drawn from response_curve.h's numbers.
#ifndef POLEZO_PANEL_RESPONSE_PLOT_H
#define POLEZO_PANEL_RESPONSE_PLOT_H

#include "scales.h"
#include "section.h"

#include <FL/Fl_Widget.H>

class ResponsePlot : public Fl_Widget {
public:
    ResponsePlot(int x, int y, int w, int h);

protected:
    void draw() override;
};

void plotSetSection(Section s);
void plotSetAxis(FreqAxisKind kind);
void plotShowPhase(int shown);

// The plot's inner area, inside the labels, for a widget of the given size.
struct PlotArea {
    int x, y, w, h;
};
PlotArea plotArea(int x, int y, int w, int h);

#endif
