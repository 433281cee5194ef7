// The panel's undo history as plain data: every change is one step, undo
// and redo walk along them, and a new change after an undo drops what could
// have been redone. Steps that come from one gesture (a drag from press to
// release, a run of nudges on one pair) carry the same gesture number and
// fold into one step.
#ifndef POLEZO_PANEL_HISTORY_H
#define POLEZO_PANEL_HISTORY_H

#include "section.h"

// Undo goes this many steps back at most; older ones are forgotten.
const int kHistorySteps = 1000;

// What a step brings back: the line, and the zero pair the zero controls
// keep while the fixed zeros are on.
struct PanelSnapshot {
    Section line;
    float keptZeroHz, keptZeroRadius;
};

struct History {
    PanelSnapshot states[kHistorySteps + 1];  // states[0] the oldest kept
    int count;                                // states held, at least 1
    int at;                                   // the state shown
    long gesture;                             // what made states[at]; 0 for none that folds
};

void historyStart(History *h, PanelSnapshot start);
// A change to s. gesture 0 is a step of its own; any other number folds
// into the step before when that step was made by the same number and
// nothing was undone since. A change that alters nothing makes no step, and
// a fold that brings back the state before the gesture takes its step away.
void historyRecord(History *h, PanelSnapshot s, long gesture);
int historyCanUndo(const History *h);
int historyCanRedo(const History *h);
// The state to show after the undo or redo; where there is nothing to undo
// or redo, the state shown now.
PanelSnapshot historyUndo(History *h);
PanelSnapshot historyRedo(History *h);
PanelSnapshot historyNow(const History *h);

#endif
