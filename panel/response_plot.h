// The magnitude response in dB against frequency, with markers at the pole
// and zero frequencies and, as an option, the phase or the group delay. The
// panel's one widget subclass: FLTK has no plot. One instance per process; what it shows is set
// through the functions below and drawn from response_curve.h's numbers.
//
// The dB range follows the curve unless the person sets it: the wheel over
// the plot zooms it about the pointer, a drag pans it, a double-click gives
// it back to the curve. Where the curve leaves the range a red bar and an
// arrow on the edge say so. The pointer over the plot reads out the
// frequency under it and the response there.
#ifndef POLEZO_PANEL_RESPONSE_PLOT_H
#define POLEZO_PANEL_RESPONSE_PLOT_H

#include "panel_layout.h"
#include "scales.h"
#include "section.h"

#include <FL/Fl_Widget.H>

class ResponsePlot : public Fl_Widget {
public:
    ResponsePlot(int x, int y, int w, int h);

    int handle(int event) override;

protected:
    void draw() override;
};

// The section and the gain the curve adds to it (0 for the section alone).
void plotSetSection(Section s, double gainDb);
void plotSetAxis(FreqAxisKind kind);
void plotShowPhase(int shown);
// In samples on the right, in ms inside; the phase is drawn instead when both are on.
void plotShowGroupDelay(int shown);


#endif
