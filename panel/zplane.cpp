#include "zplane.h"

#include "zplane_drag.h"
#include "zplane_draw.h"
#include "zplane_view.h"

#include <FL/Fl.H>

#include <cmath>

static const double kWheelZoom = 2;       // per notch

// What a z-plane shows before its owner gives it a line.
static const Section kNoSection = {0, 0, 0, 0};

ZPlane::ZPlane(int x, int y, int w, int h) : Fl_Widget(x, y, w, h), shown(&kNoSection)
{
    view = wholeView(x, y, w, h);
    hover = held = {MARK_NONE, 0};
}

void ZPlane::resize(int x, int y, int w, int h)
{
    Fl_Widget::resize(x, y, w, h);
    view = wholeView(x, y, w, h);
}

void ZPlane::draw()
{
    drawZPlane({*shown, view, hover, held, selectedPole, selectionShown, pointer, Fl::focus() == this, rateHz,
                targetOf, chain, selectedSection ? *selectedSection : 0});
}

// ---- events -----------------------------------------------------------------

// Ctrl+Shift reaches the panel under every window manager; Alt (openbox,
// xfwm4, KDE's older default) and Meta (GNOME, KDE's newer one) move the
// window there, and are kept for the rest.
static int frequencyOnlyHeld(void)
{
    int state = Fl::event_state();
    return (state & FL_CTRL && state & FL_SHIFT) || (state & (FL_ALT | FL_META));
}

static DragConstraint constraintNow(void)
{
    if (frequencyOnlyHeld())
        return DRAG_FREQ_ONLY;
    if (Fl::event_state() & FL_CTRL)
        return DRAG_RADIUS_ONLY;
    return DRAG_FREE;
}

// Shift alone lets the snaps go; with Ctrl it is the frequency's chord.
static int snapping(void)
{
    int state = Fl::event_state();
    return !(state & FL_SHIFT) || (state & FL_CTRL);
}

void ZPlane::ask(ZPlaneAsk what, int pole, PairPlace p)
{
    asked.ask = what;
    asked.pole = pole;
    asked.hz = p.hz;
    asked.radius = p.radius;
    do_callback();
}

void ZPlane::dragTo(PixelPoint p)
{
    int pole = held.kind == MARK_POLE;
    PairPlace now = pole ? polePlace(*shown) : zeroPlace(*shown);
    DragConstraint c = constraintNow();
    // A constraint keeps what the pair had when its modifier went down.
    if (c != constraint)
        anchor = now;
    constraint = c;
    pointer = clampToView(view, p);
    PixelPoint mark = {p.x + grip.x, p.y + grip.y};
    DragStep step = dragStep(view, mark, !pole, anchor, c, snapping(), snap);
    snap = step.snap;
    held.lower = step.lower;
    ask(ZPLANE_DRAG, pole, step.place);
}

int ZPlane::setHover(Mark m)
{
    if (sameMark(m, hover) || (m.kind == MARK_NONE && hover.kind == MARK_NONE))
        return 0;
    hover = m;
    return 1;
}

int ZPlane::key(void)
{
    int k = Fl::event_key();
    if (k == FL_Home) {
        view = wholeView(view.x, view.y, view.w, view.h);
        return 1;
    }
    // Shift+Tab is left to FLTK: the way out of the z-plane by keys.
    if (k == FL_Tab && !(Fl::event_state() & FL_SHIFT)) {
        selectedPole = sectionHasFixedZeros(*shown) ? 1 : !selectedPole;
        selectionShown = 1;
        return 1;
    }
    NudgeKey nudge;
    switch (k) {
    case FL_Left: nudge = NUDGE_LEFT; break;
    case FL_Right: nudge = NUDGE_RIGHT; break;
    case FL_Up: nudge = NUDGE_UP; break;
    case FL_Down: nudge = NUDGE_DOWN; break;
    default: return 0;
    }
    if (!selectedPole && sectionHasFixedZeros(*shown))
        selectedPole = 1;
    selectionShown = 1;
    PairPlace p = nudgePlace(selectedPole ? polePlace(*shown) : zeroPlace(*shown), nudge,
                             (Fl::event_state() & FL_SHIFT) != 0);
    ask(ZPLANE_NUDGE, selectedPole, p);
    return 1;
}

int ZPlane::handle(int event)
{
    PixelPoint p = {(double)Fl::event_x(), (double)Fl::event_y()};
    switch (event) {
    case FL_ENTER:
    case FL_MOVE:
        if (setHover(hitMark(view, *shown, p, !selectedPole)))
            redraw();
        return 1;
    case FL_LEAVE:
        if (setHover({MARK_NONE, 0}))
            redraw();
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        redraw();
        return 1;
    case FL_PUSH: {
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 0;
        if (Fl::focus() != this)
            take_focus();
        Mark m = hitMark(view, *shown, p, !selectedPole);
        if (m.kind == MARK_FIXED_ZERO) {
            ask(ZPLANE_FIXED_ZERO, 0, zeroPlace(*shown));
            return 1;
        }
        if (m.kind == MARK_NONE && chain && selectedSection) {
            int other = sectionNear(view, *chain, *selectedSection, p, 8);
            if (other >= 0) {
                asked = {};
                asked.ask = ZPLANE_SELECT;
                asked.section = other;
                do_callback();
                return 1;
            }
        }
        if (m.kind == MARK_NONE) {
            if (Fl::event_clicks()) {
                view = wholeView(view.x, view.y, view.w, view.h);
                redraw();
            }
            return 1;
        }
        held = m;
        selectedPole = m.kind == MARK_POLE;
        selectionShown = 1;
        anchor = selectedPole ? polePlace(*shown) : zeroPlace(*shown);
        constraint = constraintNow();
        snap = {SNAP_RADIUS_NONE, SNAP_AXIS_NONE};
        pointer = pressedAt = p;
        PixelPoint at = pixelOf(view, markOf(*shown, m));
        grip = {at.x - p.x, at.y - p.y};
        moved = 0;
        redraw();
        return 1;
    }
    case FL_DRAG:
        if (held.kind == MARK_POLE || held.kind == MARK_ZERO) {
            moved = 1;
            dragTo(p);
        }
        return 1;
    case FL_RELEASE:
        if (held.kind == MARK_POLE || held.kind == MARK_ZERO) {
            // Where the button comes up is where the drag ends, whichever
            // motions came before; a click alone moves nothing. FLTK drops
            // the motions it reads in one go with the release, as a busy
            // panel does a quick drag's: away from the press it is a drag.
            if (moved || p.x != pressedAt.x || p.y != pressedAt.y)
                dragTo(p);
            held.kind = MARK_NONE;
            setHover(hitMark(view, *shown, p, !selectedPole));
            redraw();
        }
        return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0)
            return 0;
        view = zoomAbout(view, p, pow(kWheelZoom, -Fl::event_dy()));
        setHover(hitMark(view, *shown, p, !selectedPole));
        redraw();
        return 1;
    case FL_KEYBOARD:
        if (key()) {
            redraw();
            return 1;
        }
        return 0;
    }
    return Fl_Widget::handle(event);
}
