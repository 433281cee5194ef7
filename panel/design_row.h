// The design row: a type, f0 and what the type takes, and Apply. FLTK
// thread only.
#ifndef POLEZO_PANEL_DESIGN_ROW_H
#define POLEZO_PANEL_DESIGN_ROW_H

#include "panel_state.h"

class Fl_Widget;

void buildDesignRow(void);

// A listener of the panel state: the Rate menu shows the rate.
void showRateOf(const StateNews &news);

// Escape in a design field with an edit since the last Apply: puts back what
// was applied and returns 1; 0 when `focus` is not such a field.
int revertDesignField(Fl_Widget *focus);

// What the design row holds, for the panel's file, and back from one.
struct DesignFields;
void designFieldsOf(DesignFields *d);
void showDesignFieldsFrom(const DesignFields &d);

#endif
