// The z-plane's picture, drawn from a ZPlaneScene alone: the guides, the
// axes, the unit circle, the marks with their hover, hold and selection,
// the zoom's scale and a drag's readout. FLTK thread only.
#include "zplane_draw.h"

#include "analysis.h"
#include "panel_colors.h"
#include "rate.h"
#include "scales.h"
#include "zplane_drag.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- constants --------------------------------------------------------------

static const int kMarkHalf = 5;           // an X's half width
static const int kZeroRadius = 7;         // an O's radius, larger than an X: a zero on a pole shows both

static const Fl_Color kGuideColor = fl_rgb_color(232, 232, 232);
static const Fl_Color kOtherSectionColor = fl_rgb_color(150, 150, 170);   // the sections not selected
static const Fl_Color kBypassedSectionColor = fl_rgb_color(210, 210, 215);
static const Fl_Color kAxisColor = fl_rgb_color(170, 170, 170);
static const Fl_Color kCircleColor = fl_rgb_color(60, 60, 60);
static const Fl_Color kHoverColor = fl_rgb_color(190, 215, 250);
static const Fl_Color kHeldColor = fl_rgb_color(40, 110, 220);

// ---- drawing ----------------------------------------------------------------

static void lineInView(const ZView &view, ZPoint from, ZPoint to)
{
    PixelPoint a = pixelOf(view, from), b = pixelOf(view, to);
    if (clipSegment(view, &a, &b))
        fl_line((int)lround(a.x), (int)lround(a.y), (int)lround(b.x), (int)lround(b.y));
}

// A circle about the origin as a polyline over the angles the view shows,
// so that it stays exact at any zoom.
static void circleInView(const ZView &view, double r)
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

static void drawGuides(const ZView &view, double fs)
{
    fl_color(kGuideColor);
    double step = guideStep(view.pxPerUnit, 20), nearest, farthest;
    viewRadii(view, &nearest, &farthest);
    int first = (int)ceil(nearest / step), last = (int)floor(farthest / step);
    for (int k = first < 1 ? 1 : first; k <= last; k++)
        if (fabs(k * step - 1) > step / 2)
            circleInView(view, k * step);
    char label[16];
    fl_font(FL_HELVETICA, 10);
    // Four rays or so below half the rate, at a 1-2-5 step: 5k to 20k at
    // 44100 Hz, 1k to 3k at 8000 Hz, 10k to 40k at 96000 Hz.
    double nyquist = fs / 2, unit = pow(10, floor(log10(nyquist / 4)));
    double ray = nyquist / 4 >= 5 * unit ? 5 * unit : nyquist / 4 >= 2 * unit ? 2 * unit : unit;
    for (int k = 1; k * ray < nyquist * 0.999 && k < 10; k++) {
        double hz = k * ray;
        PairPlace p = {lineHz(hz, fs), kViewReach * 1.5};
        fl_color(kGuideColor);
        lineInView(view, {0, 0}, markPoint(p, 0));
        lineInView(view, {0, 0}, markPoint(p, 1));
        PixelPoint at = pixelOf(view, markPoint({p.hz, 1.07}, 0));
        fl_color(kAxisColor);
        snprintf(label, sizeof label, "%gk", hz / 1000);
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

static void drawMarks(const ZPlaneScene &sc)
{
    const Section &shown = sc.shown;
    const ZView &view = sc.view;
    int fixed = sectionHasFixedZeros(shown);
    for (int pole = 0; pole < 2; pole++)
        for (int lower = 0; lower < 2; lower++) {
            Mark m = {pole ? MARK_POLE : fixed ? MARK_FIXED_ZERO : MARK_ZERO, lower};
            PixelPoint p = pixelOf(view, markOf(shown, m));
            if (p.x < view.x - 20 || p.x > view.x + view.w + 20 || p.y < view.y - 20 || p.y > view.y + view.h + 20)
                continue;
            if (sameMark(m, sc.held) || sameMark(m, sc.hover)) {
                fl_color(sameMark(m, sc.held) ? kHeldColor : kHoverColor);
                fl_line_style(FL_SOLID, 2);
                ring(p, kZeroRadius + 4, !sameMark(m, sc.held));
            }
            if (sc.selectionShown && pole == sc.selectedPole && !fixed) {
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

static void targetMark(PixelPoint to, int pole)
{
    int x = (int)lround(to.x), y = (int)lround(to.y);
    if (pole) {
        fl_line(x - 3, y - 3, x + 3, y + 3);
        fl_line(x - 3, y + 3, x + 3, y - 3);
    } else {
        ring(to, 3, 0);
    }
}

static PixelPoint rootPixel(const ZView &view, const StageRoot &r, int i)
{
    return pixelOf(view, markPoint({fabs(r.hz), r.radius}, r.im < 0 || (r.im == 0 && i == 1)));
}

// The target's quantized roots: small marks in its colour, each with a
// line from the ideal mark it moved from; the selected section's from the
// marks the panel shows, every other section's fainter, from its own ideal
// roots. Drawn in the viewer's geometry (markPoint), as the ideal marks
// are, from the roots' own frequencies.
static void drawTarget(const ZPlaneScene &sc)
{
    const TargetShown *t = sc.target;
    if (!t || !t->on || !t->a.ok)
        return;
    const ZView &view = sc.view;
    fl_color(fl_color_average(kTargetColor, FL_WHITE, 0.45f));
    for (int k = 0; k < t->stages; k++) {
        if (k == t->selectedStage)
            continue;
        const StageRoots &q = t->a.roots[k], &ideal = t->idealStageRoots[k];
        for (int pole = 1; pole >= 0; pole--) {
            int count = pole ? 2 : std::min(q.zeroCount, ideal.zeroCount);
            for (int i = 0; i < count; i++) {
                PixelPoint to = rootPixel(view, pole ? q.poles[i] : q.zeros[i], i);
                PixelPoint from = rootPixel(view, pole ? ideal.poles[i] : ideal.zeros[i], i);
                fl_line_style(FL_SOLID, 1);
                fl_line((int)lround(from.x), (int)lround(from.y), (int)lround(to.x), (int)lround(to.y));
                targetMark(to, pole);
            }
        }
    }
    if (t->selectedStage >= 0) {
        const StageRoots &q = t->a.roots[t->selectedStage];
        fl_color(kTargetColor);
        for (int pole = 1; pole >= 0; pole--) {
            int count = pole ? 2 : q.zeroCount;
            PairPlace ideal = pole ? polePlace(sc.shown) : zeroPlace(sc.shown);
            for (int i = 0; i < count; i++) {
                PixelPoint to = rootPixel(view, pole ? q.poles[i] : q.zeros[i], i);
                PixelPoint from = pixelOf(view, markPoint(ideal, i == 1));
                fl_line_style(FL_SOLID, 1);
                // The fixed zeros have no pair of their own to come from.
                if (pole || !sectionHasFixedZeros(sc.shown))
                    fl_line((int)lround(from.x), (int)lround(from.y), (int)lround(to.x), (int)lround(to.y));
                fl_line_style(FL_SOLID, 2);
                targetMark(to, pole);
            }
        }
    }
    fl_line_style(0);
}

static void drawScale(const ZView &view)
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

static void drawReadout(const ZPlaneScene &sc)
{
    int pole = sc.held.kind == MARK_POLE;
    char text[96];
    dragReadout(sc.shown, pole, text, sizeof text, sc.fs);
    fl_font(FL_HELVETICA, 11);
    int tw = 0, th = 0;
    fl_measure(text, tw, th, 0);
    tw += 8;
    th = 16;
    PixelPoint corner = readoutCorner(sc.view, sc.pointer, tw, th);
    int x = (int)corner.x, y = (int)corner.y;
    int stable = sectionStability(sectionCoefficients(sc.shown)) == STABLE;
    fl_color(pole && !stable ? kAlarmColor : FL_WHITE);
    fl_rectf(x, y, tw, th);
    fl_color(FL_DARK3);
    fl_rect(x, y, tw, th);
    fl_color(!pole ? FL_BLACK : stable ? kStableColor : FL_WHITE);
    fl_draw(text, x + 4, y, tw - 8, th, FL_ALIGN_LEFT);
}

// A root of section i of the chain, as the plane has it: poles 0 and 1,
// then its finite zeros.
static int sectionRoots(const PanelChain &c, int i, ZPoint out[4], int *poles)
{
    CascadeSectionRoots r = cascadeSectionRoots(c.cascade.sections[i]);
    int n = 0;
    for (int j = 0; j < 2; j++)
        out[n++] = {r.poles[j].re, r.poles[j].im};
    *poles = n;
    for (int j = 0; j < r.nZeros; j++)
        out[n++] = {r.zeros[j].re, r.zeros[j].im};
    return n;
}

int sectionNear(const ZView &view, const PanelChain &chain, int selected, PixelPoint p, double reach)
{
    int best = -1;
    double bestDistance = reach;
    for (int i = 0; i < chain.cascade.count; i++) {
        if (i == selected)
            continue;
        ZPoint roots[4];
        int poles, n = sectionRoots(chain, i, roots, &poles);
        for (int j = 0; j < n; j++) {
            PixelPoint q = pixelOf(view, roots[j]);
            double d = hypot(q.x - p.x, q.y - p.y);
            if (d <= bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
    }
    return best;
}

// The other sections' poles and zeros, faint, under the selected line's;
// a bypassed section's fainter still.
static void drawOtherSections(const ZPlaneScene &sc)
{
    const PanelChain &c = *sc.chain;
    for (int i = 0; i < c.cascade.count; i++) {
        if (i == sc.selected)
            continue;
        ZPoint roots[4];
        int poles, n = sectionRoots(c, i, roots, &poles);
        fl_color(c.tags[i].bypassed ? kBypassedSectionColor : kOtherSectionColor);
        fl_line_style(FL_SOLID, 1);
        for (int j = 0; j < n; j++) {
            PixelPoint q = pixelOf(sc.view, roots[j]);
            if (j < poles)
                drawX(q);
            else
                ring(q, kZeroRadius, 0);
        }
    }
    fl_line_style(0);
}

void drawZPlane(const ZPlaneScene &sc)
{
    const ZView &view = sc.view;
    int x = view.x, y = view.y, w = view.w, h = view.h;
    fl_push_clip(x, y, w, h);
    fl_color(FL_WHITE);
    fl_rectf(x, y, w, h);
    // Zero width for the guides, axes and circle: X's thin lines, the fast ones.
    fl_line_style(0);
    drawGuides(view, sc.fs);
    fl_color(kAxisColor);
    double far = kViewReach * 1.5;
    lineInView(view, {-far, 0}, {far, 0});
    lineInView(view, {0, -far}, {0, far});
    fl_color(kCircleColor);
    circleInView(view, 1);
    if (sc.chain && sc.chain->cascade.count > 1)
        drawOtherSections(sc);
    drawMarks(sc);
    drawTarget(sc);
    drawScale(view);
    if (sc.held.kind == MARK_POLE || sc.held.kind == MARK_ZERO)
        drawReadout(sc);
    fl_color(sc.focused ? kHeldColor : FL_DARK3);
    fl_rect(x, y, w, h);
    fl_pop_clip();
}
