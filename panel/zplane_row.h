// The z-plane beside the plot and the line under it that names its
// modifiers. FLTK thread only.
#ifndef POLEZO_PANEL_ZPLANE_ROW_H
#define POLEZO_PANEL_ZPLANE_ROW_H

#include "panel_state.h"
#include "target_view.h"

void buildZPlane(void);

// The target's quantized marks beside the line's, kept by its owner; null
// for none.
void showZPlaneTarget(const TargetShown *t);
// The whole state shown, once the window is built.
void showZPlane(void);
// A listener of the panel state: redrawn when the section changes.
void showZPlaneOf(const StateNews &news);

#endif
