// The readouts under the controls and the plot row: what the panel state
// works out to, the gain, the plot and its switches, Copy and Copy as.
// FLTK thread only.
#ifndef POLEZO_PANEL_READOUTS_H
#define POLEZO_PANEL_READOUTS_H

#include "panel_state.h"
#include "target_view.h"

class Fl_Widget;

// The readouts and the gain, after the message row.
void buildReadouts(void);
// The plot (returned), its switches, the gain and Copy, after the z-plane.
Fl_Widget *buildPlotRow(void);

// The whole state shown, once the window is built.
void showReadouts(void);
// The target the readouts, the plot and Copy show beside the section,
// kept by its owner; null for none.
void showTargetIn(const TargetShown *t);
// A listener of the panel state: redone when the section or the gain changes.
void showReadoutsOf(const StateNews &news);

// Escape in the gain field with an unsent edit: puts it back and returns 1.
int revertGainField(Fl_Widget *focus);

// Copy: the line and b, a to the clipboard, and a word in the message line.
void copyCb(Fl_Widget *, void *);

// What the plot's switches hold, for the panel's file, and back from one.
struct PlotAxes;
void plotAxesOf(PlotAxes *p);
void showPlotAxesFrom(const PlotAxes &p);

#endif
