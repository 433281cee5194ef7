// The z-plane: the unit circle with the pole pair as X marks and the zero
// pair as O marks, to be taken in hand. A press near a mark grabs it and a
// drag moves its pair; Ctrl keeps the frequency, Alt (or Meta) the radius,
// Shift turns the snaps off. The wheel zooms about the pointer; Home, or a
// double-click away from the marks, shows the whole circle again. A click
// selects a pair, Tab the other one, the arrows nudge it (Shift: a tenth);
// Shift+Tab leaves it.
//
// Like the response plot, one instance per process, drawn from the line the
// panel gives it. It changes nothing itself: it asks, through its callback,
// and the panel reads the request with zplaneRequest().
#ifndef POLEZO_PANEL_ZPLANE_H
#define POLEZO_PANEL_ZPLANE_H

#include "section.h"

#include <FL/Fl_Widget.H>

class ZPlane : public Fl_Widget {
public:
    ZPlane(int x, int y, int w, int h);
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

protected:
    void draw() override;
};

void zplaneSetSection(Section s);

enum ZPlaneAsk {
    ZPLANE_DRAG,          // a motion of a drag wants the pair at (hz, radius)
    ZPLANE_NUDGE,         // an arrow key does
    ZPLANE_FIXED_ZERO,    // a press on a fixed zero, which cannot move
};

struct ZPlaneRequest {
    ZPlaneAsk ask;
    int pole;             // the pair: 1 the poles, 0 the zeros
    double hz, radius;    // hz in 0..22050, radius in 0..1.1
};
ZPlaneRequest zplaneRequest(void);

#endif
