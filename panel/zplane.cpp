#include "zplane.h"

#include "analysis.h"
#include "constants.h"
#include "scales.h"
#include "zplane_drag.h"
#include "zplane_view.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>

// ---- state ------------------------------------------------------------------
// FLTK thread only.

static Section shown;              // the line the panel gave
static ZView view;                 // what part of the plane is on the screen
static Mark hover;                 // the mark under the pointer
static Mark held;                  // the mark being dragged
static int selectedPole = 1;       // the pair the arrows nudge: 1 poles, 0 zeros
static int selectionShown;         // a click or a key has selected: mark it
static PairPlace anchor;           // what a constrained drag keeps
static DragConstraint constraint;  // the constraint of the last motion
static SnapState snap;             // what holds the dragged mark
static PixelPoint pointer;         // where the last motion was
static PixelPoint grip;            // the held mark less the press: it keeps its place under the pointer
static int moved;                  // the pointer has moved since the press
static ZPlaneRequest request;      // what the callback is told

static const double kWheelZoom = 2;       // per notch
static const int kMarkHalf = 5;           // an X's half width
static const int kZeroRadius = 7;         // an O's radius, larger than an X: a zero on a pole shows both

static const Fl_Color kPoleColor = fl_rgb_color(200, 30, 30);
static const Fl_Color kZeroColor = fl_rgb_color(0, 130, 70);
static const Fl_Color kGuideColor = fl_rgb_color(232, 232, 232);
static const Fl_Color kAxisColor = fl_rgb_color(170, 170, 170);
static const Fl_Color kCircleColor = fl_rgb_color(60, 60, 60);
static const Fl_Color kHoverColor = fl_rgb_color(190, 215, 250);
static const Fl_Color kHeldColor = fl_rgb_color(40, 110, 220);
static const Fl_Color kStableColor = fl_rgb_color(0, 110, 40);
static const Fl_Color kUnstableColor = fl_rgb_color(190, 0, 0);

void zplaneSetSection(Section s)
{
    shown = s;
}

ZPlaneRequest zplaneRequest(void)
{
    return request;
}

ZPlane::ZPlane(int x, int y, int w, int h) : Fl_Widget(x, y, w, h)
{
    view = wholeView(x, y, w, h);
    hover.kind = held.kind = MARK_NONE;
}

void ZPlane::resize(int x, int y, int w, int h)
{
    Fl_Widget::resize(x, y, w, h);
    view = wholeView(x, y, w, h);
}

// ---- drawing ----------------------------------------------------------------

static void lineInView(ZPoint from, ZPoint to)
{
    PixelPoint a = pixelOf(view, from), b = pixelOf(view, to);
    if (clipSegment(view, &a, &b))
        fl_line((int)lround(a.x), (int)lround(a.y), (int)lround(b.x), (int)lround(b.y));
}

// A circle about the origin as a polyline over the angles the view shows,
// so that it stays exact at any zoom.
static void circleInView(double r)
{
    double from, to;
    if (!circleArc(view, r, &from, &to))
        return;
    int n = (int)((to - from) * r * view.pxPerUnit / 3);
    n = n < 24 ? 24 : n > 2000 ? 2000 : n;
    fl_begin_line();
    for (int i = 0; i <= n; i++) {
        double a = from + (to - from) * i / n;
        PixelPoint p = pixelOf(view, {r * cos(a), r * sin(a)});
        fl_vertex(p.x, p.y);
    }
    fl_end_line();
}

static void drawGuides(void)
{
    fl_color(kGuideColor);
    double step = guideStep(view.pxPerUnit, 20), nearest, farthest;
    viewRadii(view, &nearest, &farthest);
    int first = (int)ceil(nearest / step), last = (int)floor(farthest / step);
    for (int k = first < 1 ? 1 : first; k <= last; k++)
        if (fabs(k * step - 1) > step / 2)
            circleInView(k * step);
    char label[16];
    fl_font(FL_HELVETICA, 10);
    for (int khz = 5; khz <= 20; khz += 5) {
        PairPlace p = {khz * 1000.0, kViewReach * 1.5};
        fl_color(kGuideColor);
        lineInView({0, 0}, markPoint(p, 0));
        lineInView({0, 0}, markPoint(p, 1));
        PixelPoint at = pixelOf(view, markPoint({p.hz, 1.07}, 0));
        fl_color(kAxisColor);
        snprintf(label, sizeof label, "%dk", khz);
        fl_draw(label, (int)at.x - 12, (int)at.y - 6, 24, 12, FL_ALIGN_CENTER);
    }
}

static void drawX(PixelPoint p)
{
    int x = (int)lround(p.x), y = (int)lround(p.y);
    fl_line(x - kMarkHalf, y - kMarkHalf, x + kMarkHalf, y + kMarkHalf);
    fl_line(x - kMarkHalf, y + kMarkHalf, x + kMarkHalf, y - kMarkHalf);
}

static void ring(PixelPoint p, int radius, int filled)
{
    if (filled)
        fl_begin_polygon();
    else
        fl_begin_loop();
    fl_circle(p.x, p.y, radius);
    if (filled)
        fl_end_polygon();
    else
        fl_end_loop();
}

static int sameMark(Mark a, Mark b)
{
    return a.kind == b.kind && a.kind != MARK_NONE && a.lower == b.lower;
}

static void drawMarks(void)
{
    int fixed = sectionHasFixedZeros(shown);
    for (int pole = 0; pole < 2; pole++)
        for (int lower = 0; lower < 2; lower++) {
            Mark m = {pole ? MARK_POLE : fixed ? MARK_FIXED_ZERO : MARK_ZERO, lower};
            PixelPoint p = pixelOf(view, markOf(shown, m));
            if (p.x < view.x - 20 || p.x > view.x + view.w + 20 || p.y < view.y - 20 || p.y > view.y + view.h + 20)
                continue;
            if (sameMark(m, held) || sameMark(m, hover)) {
                fl_color(sameMark(m, held) ? kHeldColor : kHoverColor);
                fl_line_style(FL_SOLID, 2);
                ring(p, kZeroRadius + 4, !sameMark(m, held));
            }
            if (selectionShown && pole == selectedPole && !fixed) {
                fl_color(kHeldColor);
                fl_line_style(FL_DOT, 1);
                ring(p, kZeroRadius + 6, 0);
            }
            fl_line_style(FL_SOLID, 2);
            fl_color(pole ? kPoleColor : kZeroColor);
            if (pole) {
                drawX(p);
            } else {
                if (fixed) {
                    fl_color(fl_rgb_color(200, 225, 210));
                    ring(p, kZeroRadius, 1);
                    fl_color(kZeroColor);
                }
                ring(p, kZeroRadius, 0);
            }
        }
    fl_line_style(0);
    if (!fixed && shown.poleHz == shown.zeroHz && shown.poleRadius == shown.zeroRadius) {
        PixelPoint p = pixelOf(view, markPoint(polePlace(shown), 0));
        fl_font(FL_HELVETICA_ITALIC, 11);
        fl_color(FL_BLACK);
        // Beside the upper mark, on whichever side has room.
        int right = p.x + 11 + 70 <= view.x + view.w;
        fl_draw("they cancel", right ? (int)p.x + 11 : (int)p.x - 81, (int)p.y - 16, 70, 12,
                right ? FL_ALIGN_LEFT : FL_ALIGN_RIGHT);
    }
}

static void drawScale(void)
{
    char label[48];
    double zoom = viewZoom(view);
    fl_font(FL_HELVETICA, 11);
    fl_color(FL_BLACK);
    if (zoom < 1.0001)
        snprintf(label, sizeof label, "whole circle");
    else
        snprintf(label, sizeof label, "zoom \xc3\x97%.3g  (Home: whole)", zoom);
    fl_draw(label, view.x + 6, view.y + 4, 180, 12, FL_ALIGN_LEFT);
    double length = scaleBarLength(view.pxPerUnit, 80);
    int px = (int)lround(length * view.pxPerUnit), bx = view.x + 8, by = view.y + view.h - 10;
    fl_line(bx, by, bx + px, by);
    fl_line(bx, by - 3, bx, by + 3);
    fl_line(bx + px, by - 3, bx + px, by + 3);
    snprintf(label, sizeof label, "%g", length);
    fl_draw(label, bx + px + 4, by - 6, 60, 12, FL_ALIGN_LEFT);
}

static void drawReadout(void)
{
    int pole = held.kind == MARK_POLE;
    char text[96];
    dragReadout(shown, pole, text, sizeof text);
    fl_font(FL_HELVETICA, 11);
    int tw = 0, th = 0;
    fl_measure(text, tw, th, 0);
    tw += 8;
    th = 16;
    PixelPoint corner = readoutCorner(view, pointer, tw, th);
    int x = (int)corner.x, y = (int)corner.y;
    int stable = sectionStability(sectionCoefficients(shown)) == STABLE;
    fl_color(pole && !stable ? kUnstableColor : FL_WHITE);
    fl_rectf(x, y, tw, th);
    fl_color(FL_DARK3);
    fl_rect(x, y, tw, th);
    fl_color(!pole ? FL_BLACK : stable ? kStableColor : FL_WHITE);
    fl_draw(text, x + 4, y, tw - 8, th, FL_ALIGN_LEFT);
}

void ZPlane::draw()
{
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
    // Zero width for the guides, axes and circle: X's thin lines, the fast ones.
    fl_line_style(0);
    drawGuides();
    fl_color(kAxisColor);
    double far = kViewReach * 1.5;
    lineInView({-far, 0}, {far, 0});
    lineInView({0, -far}, {0, far});
    fl_color(kCircleColor);
    circleInView(1);
    drawMarks();
    drawScale();
    if (held.kind == MARK_POLE || held.kind == MARK_ZERO)
        drawReadout();
    fl_color(Fl::focus() == this ? kHeldColor : FL_DARK3);
    fl_rect(x(), y(), w(), h());
    fl_pop_clip();
}

// ---- events -----------------------------------------------------------------

static DragConstraint constraintNow(void)
{
    int state = Fl::event_state();
    if (state & FL_CTRL)
        return DRAG_RADIUS_ONLY;
    if (state & (FL_ALT | FL_META))
        return DRAG_FREQ_ONLY;
    return DRAG_FREE;
}

static void ask(Fl_Widget *w, ZPlaneAsk what, int pole, PairPlace p)
{
    request.ask = what;
    request.pole = pole;
    request.hz = p.hz;
    request.radius = p.radius;
    w->do_callback();
}

static void dragTo(Fl_Widget *w, PixelPoint p)
{
    int pole = held.kind == MARK_POLE;
    PairPlace now = pole ? polePlace(shown) : zeroPlace(shown);
    DragConstraint c = constraintNow();
    // A constraint keeps what the pair had when its modifier went down.
    if (c != constraint)
        anchor = now;
    constraint = c;
    pointer = clampToView(view, p);
    PixelPoint mark = {p.x + grip.x, p.y + grip.y};
    DragStep step = dragStep(view, mark, !pole, anchor, c, !(Fl::event_state() & FL_SHIFT), snap);
    snap = step.snap;
    held.lower = step.lower;
    ask(w, ZPLANE_DRAG, pole, step.place);
}

static int setHover(Mark m)
{
    if (sameMark(m, hover) || (m.kind == MARK_NONE && hover.kind == MARK_NONE))
        return 0;
    hover = m;
    return 1;
}

static int key(Fl_Widget *w)
{
    int k = Fl::event_key();
    if (k == FL_Home) {
        view = wholeView(view.x, view.y, view.w, view.h);
        return 1;
    }
    // Shift+Tab is left to FLTK: the way out of the z-plane by keys.
    if (k == FL_Tab && !(Fl::event_state() & FL_SHIFT)) {
        selectedPole = sectionHasFixedZeros(shown) ? 1 : !selectedPole;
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
    if (!selectedPole && sectionHasFixedZeros(shown))
        selectedPole = 1;
    selectionShown = 1;
    PairPlace p = nudgePlace(selectedPole ? polePlace(shown) : zeroPlace(shown), nudge,
                             (Fl::event_state() & FL_SHIFT) != 0);
    ask(w, ZPLANE_NUDGE, selectedPole, p);
    return 1;
}

int ZPlane::handle(int event)
{
    PixelPoint p = {(double)Fl::event_x(), (double)Fl::event_y()};
    switch (event) {
    case FL_ENTER:
    case FL_MOVE:
        if (setHover(hitMark(view, shown, p, !selectedPole)))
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
        Mark m = hitMark(view, shown, p, !selectedPole);
        if (m.kind == MARK_FIXED_ZERO) {
            ask(this, ZPLANE_FIXED_ZERO, 0, zeroPlace(shown));
            return 1;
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
        anchor = selectedPole ? polePlace(shown) : zeroPlace(shown);
        constraint = constraintNow();
        snap = {SNAP_RADIUS_NONE, SNAP_AXIS_NONE};
        pointer = p;
        PixelPoint at = pixelOf(view, markOf(shown, m));
        grip = {at.x - p.x, at.y - p.y};
        moved = 0;
        redraw();
        return 1;
    }
    case FL_DRAG:
        if (held.kind == MARK_POLE || held.kind == MARK_ZERO) {
            moved = 1;
            dragTo(this, p);
        }
        return 1;
    case FL_RELEASE:
        if (held.kind == MARK_POLE || held.kind == MARK_ZERO) {
            // Where the button comes up is where the drag ends, whichever
            // motions came before; a click alone moves nothing.
            if (moved)
                dragTo(this, p);
            held.kind = MARK_NONE;
            setHover(hitMark(view, shown, p, !selectedPole));
            redraw();
        }
        return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0)
            return 0;
        view = zoomAbout(view, p, pow(kWheelZoom, -Fl::event_dy()));
        setHover(hitMark(view, shown, p, !selectedPole));
        redraw();
        return 1;
    case FL_KEYBOARD:
        if (key(this)) {
            redraw();
            return 1;
        }
        return 0;
    }
    return Fl_Widget::handle(event);
}
