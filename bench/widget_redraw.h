// What the panel's widget benchmarks share: a real FLTK double-buffered
// window shown and exposed, and one timed redraw of a widget in it as the
// panel has it: draw() into the back buffer, the copy to the window, and
// XSync so the X server has done it all.
#ifndef POLEZO_BENCH_WIDGET_REDRAW_H
#define POLEZO_BENCH_WIDGET_REDRAW_H

#include <benchmark/benchmark.h>

class Fl_Widget;
class Fl_Window;

// Shows the window and returns once FLTK draws into it.
void showForRedraws(Fl_Window *window);
// Each iteration of state: the widget redrawn whole and on the screen.
void redrawEach(benchmark::State &state, Fl_Widget *widget);

#endif
