// One redraw of the panel's z-plane at the size the panel gives it, in a
// real window (widget_redraw.h).
// The cases: the panel's start, the fixed zeros, zoomed in on a pole near
// the circle (the most guides), and a drag with its readout.
#include "panel_layout.h"
#include "widget_redraw.h"
#include "zplane.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <cstdio>

static Fl_Double_Window *window;
static ZPlane *zplane;

static const Section kStart = {1000, 0.98f, 6000, 1};
static const Section kFixed = {5000, 0.9f, -1, -1};

static Section shown;    // the line the z-plane draws
static Section dragged;  // the line the drag case draws

static void follow(Fl_Widget *w, void *)
{
    ZPlaneRequest r = ((ZPlane *)w)->request();
    if (r.ask == ZPLANE_DRAG) {
        dragged.poleHz = (float)r.hz;
        dragged.poleRadius = (float)r.radius;
        shown = dragged;
    }
}

// Events as FLTK would hand them to the widget, at (x, y) of the window.
static void send(int event, int x, int y, int dy = 0)
{
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_dy = dy;
    Fl::e_state = 0;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    zplane->handle(event);
}

static void redraws(benchmark::State &state)
{
    redrawEach(state, zplane);
}

static void BM_ZPlaneRedraw(benchmark::State &state)
{
    shown = state.range(0) == 1 ? kFixed : kStart;
    redraws(state);
}
BENCHMARK(BM_ZPlaneRedraw)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

static void BM_ZPlaneRedrawZoomed(benchmark::State &state)
{
    shown = Section{1000, 0.9995f, 6000, 1};
    // The pole's upper mark in the whole view, then eight notches in on it.
    int cx = kZPlaneX + kZPlaneW / 2, cy = kZPlaneY + kZPlaneH / 2;
    double scale = kZPlaneW / 2.0 / 1.18;
    int px = cx + (int)(0.9995 * 0.99 * scale), py = cy - (int)(0.9995 * 0.142 * scale);
    for (int i = 0; i < 8; i++)
        send(FL_MOUSEWHEEL, px, py, -1);
    redraws(state);
    for (int i = 0; i < 8; i++)
        send(FL_MOUSEWHEEL, px, py, 1);
}
BENCHMARK(BM_ZPlaneRedrawZoomed)->Unit(benchmark::kMicrosecond);

static void BM_ZPlaneRedrawDragging(benchmark::State &state)
{
    dragged = {5512.5f, 0.5f, 6000, 1};
    shown = dragged;
    int cx = kZPlaneX + kZPlaneW / 2, cy = kZPlaneY + kZPlaneH / 2;
    double scale = kZPlaneW / 2.0 / 1.18;
    int px = cx + (int)(0.5 * 0.7071 * scale), py = cy - (int)(0.5 * 0.7071 * scale);
    send(FL_PUSH, px, py);
    send(FL_DRAG, px + 10, py - 10);
    redraws(state);
    send(FL_RELEASE, px + 10, py - 10);
}
BENCHMARK(BM_ZPlaneRedrawDragging)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    window = new Fl_Double_Window(kPanelX, kPanelY, kPanelW, kPanelH, "z-plane benchmark");
    zplane = new ZPlane(kZPlaneX, kZPlaneY, kZPlaneW, kZPlaneH);
    zplane->section(&shown);
    zplane->callback(follow);
    shown = kStart;
    window->end();
    showForRedraws(window);
    fprintf(stderr, "z-plane %dx%d at (%d, %d) of the panel's window\n", kZPlaneW, kZPlaneH, kZPlaneX, kZPlaneY);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
