// The sections list folded into a row: the section chosen and the buttons
// that add, duplicate, delete, move and bypass one. FLTK thread only.
#ifndef POLEZO_PANEL_SECTIONS_ROW_H
#define POLEZO_PANEL_SECTIONS_ROW_H

#include "panel_state.h"

// Under the menu bar.
void buildSectionsRow(void);
// The list shown again, once the window is built.
void showSections(void);
// A listener of the panel state: redone when A, the selection, the line or
// the gain changes; a section the viewer cannot show said once selected.
void showSectionsOf(const StateNews &news);

#endif
