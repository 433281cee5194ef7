// Undo and redo: the panel state's history (history.h), kept by a listener
// of every change, and the buttons and keys that walk it.
#include "undo_row.h"

#include "history.h"
#include "panel_layout.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

// ---- state ------------------------------------------------------------------

static History history;           // every step since the start, to kHistorySteps
static Fl_Button *undoButton, *redoButton;

// ---- the history ------------------------------------------------------------

static void showButtons(void)
{
    if (historyCanUndo(&history))
        undoButton->activate();
    else
        undoButton->deactivate();
    if (historyCanRedo(&history))
        redoButton->activate();
    else
        redoButton->deactivate();
}

void recordStepOf(const StateNews &news)
{
    // An undo or a redo walks the history; it is no step in it.
    if (news.change->kind == CHANGE_RESTORE)
        return;
    historyRecordChange(&history, *news.now, *news.change);
    showButtons();
}

static void walk(PanelState (*step)(History *))
{
    panelChange(restoreChange(step(&history)));
    showButtons();
}

void undoStep(void)
{
    walk(historyUndo);
}

void redoStep(void)
{
    walk(historyRedo);
}

// ---- callbacks --------------------------------------------------------------

static void undoCb(Fl_Widget *, void *)
{
    undoStep();
}

static void redoCb(Fl_Widget *, void *)
{
    redoStep();
}

// ---- the buttons ------------------------------------------------------------

void buildUndoButtons(void)
{
    historyStart(&history, panelState());
    undoButton = new Fl_Button(kUndoX, kFixedZerosY, kUndoW, kRowH, "Undo");
    undoButton->tooltip("Undoes the last change (Ctrl+Z)");
    undoButton->callback(undoCb);
    redoButton = new Fl_Button(kRedoX, kFixedZerosY, kUndoW, kRowH, "Redo");
    redoButton->tooltip("Redoes what was undone (Ctrl+Shift+Z, Ctrl+Y)");
    redoButton->callback(redoCb);
    showButtons();
}
