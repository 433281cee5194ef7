// The z-plane: the unit circle with the pole pair as X marks and the zero
// pair as O marks, to be taken in hand. A press near a mark grabs it and a
// drag moves its pair; Ctrl keeps the frequency, Ctrl+Shift (or Alt, or Meta) the radius,
// Shift turns the snaps off. The wheel zooms about the pointer; Home, or a
// double-click away from the marks, shows the whole circle again. A click
// selects a pair, Tab the other one, the arrows nudge it (Shift: a tenth);
// Shift+Tab leaves it.
//
// Each z-plane keeps what it shows in its own members, and draws the line
// its owner holds (section()), read afresh at every draw and event. It
// changes nothing itself: it asks, through its callback, which reads the
// request from the widget it is handed (request()).
#ifndef POLEZO_PANEL_ZPLANE_H
#define POLEZO_PANEL_ZPLANE_H

#include "panel_file.h"
#include "section.h"
#include "target_view.h"
#include "zplane_drag.h"
#include "zplane_view.h"

#include <FL/Fl_Widget.H>

enum ZPlaneAsk {
    ZPLANE_DRAG,          // a motion of a drag wants the pair at (hz, radius)
    ZPLANE_NUDGE,         // an arrow key does
    ZPLANE_FIXED_ZERO,    // a press on a fixed zero, which cannot move
    ZPLANE_SELECT,        // a press on a mark of another section: `section`
};

struct ZPlaneRequest {
    ZPlaneAsk ask;
    int pole;             // the pair: 1 the poles, 0 the zeros
    double hz, radius;    // hz in 0..22050, radius in 0..1.1
    int section;          // ZPLANE_SELECT: which section of the chain
};

class ZPlane : public Fl_Widget {
public:
    ZPlane(int x, int y, int w, int h);
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

    // The line drawn, kept by the owner for as long as the widget lives.
    void section(const Section *s) { shown = s; }
    // The rate its guides and readout are in Hz at.
    void rate(double fs) { rateHz = fs; }
    // The target's roots beside the line's, kept by the owner likewise.
    void target(const TargetShown *t) { targetOf = t; }
    // The chain the line is one of, kept by the owner as the line is: the
    // other sections drawn faint, and a click on one of their marks asks
    // for it (ZPLANE_SELECT).
    void sections(const PanelChain *c, const int *selected)
    {
        chain = c;
        selectedSection = selected;
    }
    // What the callback is asked, while it runs.
    const ZPlaneRequest &request() const { return asked; }

protected:
    void draw() override;

private:
    void ask(ZPlaneAsk what, int pole, PairPlace p);
    void dragTo(PixelPoint p);
    int setHover(Mark m);
    int key(void);

    const Section *shown;        // the line its owner gave
    const PanelChain *chain = nullptr;    // the sections the line is one of
    const int *selectedSection = nullptr; // which of them it is
    double rateHz = 44100;       // the panel's rate
    const TargetShown *targetOf = nullptr;  // the target's, when its owner gave one
    ZView view;                  // what part of the plane is on the screen
    Mark hover;                  // the mark under the pointer
    Mark held;                   // the mark being dragged
    int selectedPole = 1;        // the pair the arrows nudge: 1 poles, 0 zeros
    int selectionShown = 0;      // a click or a key has selected: mark it
    PairPlace anchor = {};       // what a constrained drag keeps
    DragConstraint constraint = DRAG_FREE;  // the constraint of the last motion
    SnapState snap = {};         // what holds the dragged mark
    PixelPoint pointer = {};     // where the last motion was
    PixelPoint pressedAt = {};   // where the button went down
    PixelPoint grip = {};        // the held mark less the press: it keeps its place under the pointer
    int moved = 0;               // the pointer has moved since the press
    ZPlaneRequest asked = {};    // what the callback is told
};

#endif
