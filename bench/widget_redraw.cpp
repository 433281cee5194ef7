#include "widget_redraw.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

void showForRedraws(Fl_Window *window)
{
    window->show();
    while (!window->visible() || !window->shown())
        Fl::wait(0.1);
    // FLTK draws nothing into a window until its first Expose has come.
    for (int i = 0; i < 10; i++)
        Fl::wait(0.05);
    Fl::flush();
    XSync(fl_display, False);
}

void redrawEach(benchmark::State &state, Fl_Widget *widget)
{
    for (auto _ : state) {
        widget->damage(FL_DAMAGE_ALL);
        Fl::flush();
        XSync(fl_display, False);
    }
}
