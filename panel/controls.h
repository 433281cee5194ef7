// The four controls and the fixed zeros: sliders, the fields beside them,
// the word after each, and the changes they make of the panel state.
// FLTK thread only.
#ifndef POLEZO_PANEL_CONTROLS_H
#define POLEZO_PANEL_CONTROLS_H

#include "panel_state.h"

class Fl_Widget;

// Between the window's begin and end: four sliders and fields, the fixed zeros.
void buildControls(void);

// The whole state shown, once the window is built.
void showControls(void);
// A listener of every change and of every change that changed nothing: a
// field then reads as the value it set and its word as the unit. The slider
// being dragged is left as the mouse put it.
void showControlsOf(const StateNews &news);

// Escape in a control's field with an unsent edit: puts it back and returns
// 1; 0 when `focus` is not such a field.
int revertControlField(Fl_Widget *focus);
// Up or Down (direction 1 or -1) on a focused control's slider or field:
// one slider step, and 1; 0 when `focus` is neither.
int nudgeFocusedControl(Fl_Widget *focus, int direction);
// A release on a slider: the knob goes where the pointer came up first.
void releaseSliderDrag(void);

#endif
