// The z-plane beside the plot, and the line under it that names its
// modifiers: a drag or a nudge in it is one more change of the panel state.
#include "zplane_row.h"

#include "panel_layout.h"
#include "zplane.h"

#include <FL/Fl_Box.H>

// ---- state ------------------------------------------------------------------

static ZPlane *zplane;

// ---- showing the state ------------------------------------------------------

void showZPlane(void)
{
    zplane->rate(panelRate(panelState()));
    zplane->redraw();
}

void showZPlaneTarget(const TargetShown *t)
{
    zplane->target(t);
}

void showZPlaneOf(const StateNews &news)
{
    if (news.changed & (CHANGED_SECTION | CHANGED_RATE | CHANGED_CHAIN))
        showZPlane();
}

// ---- callbacks --------------------------------------------------------------

static void zplaneCb(Fl_Widget *w, void *)
{
    ZPlaneRequest r = ((ZPlane *)w)->request();
    if (r.ask == ZPLANE_SELECT) {
        ChainPick pick = chainPickOf(panelState());
        if (chainSelect(&pick, r.section))
            panelChange(chainChange(pick));
        return;
    }
    if (r.ask == ZPLANE_FIXED_ZERO) {
        panelTell("The fixed zeros stay at z = 1 and z = -1; turn them off to move the zeros.", 1);
        return;
    }
    panelChange(pairChange(r.pole, r.hz, r.radius, r.ask == ZPLANE_DRAG ? STEP_DRAG : STEP_NUDGE, pressCount()));
}

// ---- the row ----------------------------------------------------------------

void buildZPlane(void)
{
    zplane = new ZPlane(kZPlaneX, kZPlaneY, kZPlaneW, kZPlaneH);
    zplane->section(&panelState().section);
    zplane->sections(&panelState().a, &panelState().selected);
    zplane->callback(zplaneCb);
    zplane->tooltip("The poles (x) and zeros (o): drag a mark to move its pair, Ctrl for the radius only, Ctrl+Shift "
                    "for the frequency only, Shift without snapping; the wheel zooms, Home shows the whole circle");
    Fl_Box *hint = new Fl_Box(kZPlaneX, kZPlaneHintY, kZPlaneW, 16,
                              "Ctrl: radius  Ctrl+Shift: frequency  Shift: free");
    hint->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    hint->labelsize(10);
    hint->tooltip("Drag a mark to move its pair; it snaps to the unit circle (zeros), the real axis and the origin.\n"
                  "Ctrl: only the radius changes.  Ctrl+Shift (or Alt, or Meta, where the window manager lets them\n"
                  "through): only the frequency changes.  Shift: no snapping.\n"
                  "Wheel: zoom about the pointer.  Home, or a double-click away from the marks: the whole circle.\n"
                  "Click a mark to select its pair, Tab for the other; arrows nudge it, Shift for a tenth.");
}
