// The z-plane beside the plot and the line under it that names its
// modifiers. FLTK thread only.
#ifndef POLEZO_PANEL_ZPLANE_ROW_H
#define POLEZO_PANEL_ZPLANE_ROW_H

#include "panel_state.h"

void buildZPlane(void);

// The whole state shown, once the window is built.
void showZPlane(void);
// A listener of the panel state: redrawn when the section changes.
void showZPlaneOf(const StateNews &news);

#endif
