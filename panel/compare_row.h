// The whole cascade's readout, A against B, and Keep as B and Swap A/B.
// FLTK thread only.
#ifndef POLEZO_PANEL_COMPARE_ROW_H
#define POLEZO_PANEL_COMPARE_ROW_H

#include "panel_state.h"

// After the readouts: two readout lines under them, and the two buttons
// left of the group delay.
void buildCompareRow(void);
void showCompare(void);
// A listener of the panel state: redone when A, its line, its gain or B changes.
void showCompareOf(const StateNews &news);

#endif
