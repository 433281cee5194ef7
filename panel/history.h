// The panel's undo history as plain data: every change is one step, undo
// and redo walk along them, and a new change after an undo drops what could
// have been redone. A change that belongs to the step before it (a drag from
// press to release, a run of nudges on one pair: foldsInto() of
// panel_state.h says which) folds into that step.
#ifndef POLEZO_PANEL_HISTORY_H
#define POLEZO_PANEL_HISTORY_H

#include "panel_state.h"

// Undo goes this many steps back at most; older ones are forgotten.
const int kHistorySteps = 1000;

struct History {
    PanelState states[kHistorySteps + 1];  // states[0] the oldest kept
    int count;                             // states held, at least 1
    int at;                                // the state shown
    int open;                              // states[at] is the newest step and may take a fold
    Change last;                           // the change that made the newest step
    int lastKept;                          // last is set and nothing was undone since
};

void historyStart(History *h, PanelState start);
// A change to s. With folds it joins the step before, if that step was the
// last recorded and nothing was undone since; else it is a step of its own.
// A change that alters nothing makes no step, and a fold that brings back
// the state before its step takes the step away.
void historyRecord(History *h, PanelState s, int folds);
// The change c that made s: it folds into the step before when it belongs
// to the change recorded last (foldsInto) and nothing was undone since.
void historyRecordChange(History *h, PanelState s, const Change &c);
int historyCanUndo(const History *h);
int historyCanRedo(const History *h);
// The state to show after the undo or redo; where there is nothing to undo
// or redo, the state shown now.
PanelState historyUndo(History *h);
PanelState historyRedo(History *h);
PanelState historyNow(const History *h);

#endif
