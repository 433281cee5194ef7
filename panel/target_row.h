// The Target menu: which arithmetic, with its rounding, the panel shows
// beside the ideal section, and what that target makes of the panel's
// filter, for the readouts, the z-plane, the plot and Copy, which main
// hands it to. FLTK thread only.
#ifndef POLEZO_PANEL_TARGET_ROW_H
#define POLEZO_PANEL_TARGET_ROW_H

#include "panel_state.h"
#include "target_view.h"

// The menu, between the plot's Phase and Copy.
void buildTargetRow(void);
// What the target makes of the panel state now; .on 0 when none is chosen.
const TargetShown &targetShown(void);
// A listener of the panel state, heard before the readouts and the z-plane:
// the target worked out again when the section or the gain changes.
void targetHearOf(const StateNews &news);
// What to redraw when the menu changes the target.
void targetRowOnChange(void (*redisplay)(void));
// Ctrl+T: the next choice of the menu, round to the ideal alone.
void nextTarget(void);

#endif
