// Undo and Redo, beside the fixed zeros: the panel state's history, kept by
// a listener of every change, and the buttons and keys that walk it.
// FLTK thread only.
#ifndef POLEZO_PANEL_UNDO_ROW_H
#define POLEZO_PANEL_UNDO_ROW_H

#include "panel_state.h"

// After buildControls: the buttons, and the history from the state as it is.
void buildUndoButtons(void);

// A listener of the panel state: each change a step, or folded into the last.
void recordStepOf(const StateNews &news);

// From the buttons and from Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y.
void undoStep(void);
void redoStep(void);

#endif
