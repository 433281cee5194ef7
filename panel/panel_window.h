// The parts of the panel's window, each built by one function in the order
// they stand on the screen, and what the parts ask of each other. Shared by
// panel.cpp, controls.cpp and the files of the other rows; FLTK thread
// only.
#ifndef POLEZO_PANEL_WINDOW_H
#define POLEZO_PANEL_WINDOW_H

#include "panel_state.h"

class Fl_Widget;

// The builders, called in this order between the window's begin and end.
void buildControls(void);      // controls.cpp: four sliders and fields, the fixed zeros
void buildUndoButtons(void);   // undo_row.cpp: Undo and Redo, beside the fixed zeros
void buildDesignRow(void);     // design_row.cpp
void buildMessageRow(void);    // message_row.cpp: the message and "Start it again"
void buildReadouts(void);      // readouts.cpp
void buildZPlane(void);        // zplane_row.cpp: the z-plane and its hint
Fl_Widget *buildPlotRow(void); // readouts.cpp: the plot (returned), its switches, the gain and Copy

// A change from a control: panelChange(), and the controls shown again even
// when nothing changed, so that a field reads as the value it set and its
// word as the unit. Returns what panelChange returns.
int changePanel(const Change &c);

// Which press of a mouse button this is: one drag, one number (panel.cpp).
long pressCount(void);
// Whether the window is going: a field that loses its focus to it sends nothing.
int panelQuitting(void);

// Undo and redo, from the buttons and from Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y.
void undoStep(void);
void redoStep(void);

// A sentence in the message line, red when bad, until the state changes
// (message_row.cpp).
void say(const char *text, int bad);
// Takes it away, unless it is about the viewer.
void clearMessage(void);

// The viewer, or with path null standard output: started before the window
// is built, and what went wrong then told once it is (message_row.cpp).
void startLink(const char *path, const char *scale);
void showStartNews(void);
// Whether a write to standard output has failed (--print): the exit status is then 1.
int outputHasFailed(void);
// Ends the viewer and the panel, status 0 (panel.cpp).
[[noreturn]] void quitPanel(void);

// Listeners of the panel state (panel_state.h), registered in main.
void sendLineOf(const StateNews &news);         // message_row.cpp: the line to the viewer
void showControlsOf(const StateNews &news);     // controls.cpp
void showReadoutsOf(const StateNews &news);     // readouts.cpp
void clearStaleMessage(const StateNews &news);  // message_row.cpp
void showZPlaneOf(const StateNews &news);       // zplane_row.cpp
void recordStepOf(const StateNews &news);       // undo_row.cpp: the history

// Escape in a field with an unsent edit: puts it back and returns 1;
// 0 when `focus` is not such a field.
int revertControlField(Fl_Widget *focus); // controls.cpp
int revertDesignField(Fl_Widget *focus);  // design_row.cpp
int revertGainField(Fl_Widget *focus);    // readouts.cpp

// Up or Down (direction 1 or -1) on a focused control's slider or field:
// one slider step, and 1; 0 when `focus` is neither (controls.cpp).
int nudgeFocusedControl(Fl_Widget *focus, int direction);
// A release on a slider: the knob goes where the pointer came up first.
void releaseSliderDrag(void);

// Show the whole state, once the window is built.
void showControls(void);
void showReadouts(void);
void showZPlane(void);

// Copy: the line and b, a to the clipboard, and a word in the message line.
void copyCb(Fl_Widget *, void *);

#endif
