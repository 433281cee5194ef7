#include "response_plot.h"

#include "rate.h"

#include "analog.h"
#include "analysis.h"
#include "cascade_curve.h"
#include "cascade_response.h"
#include "compare.h"
#include "constants.h"
#include "freq_zoom.h"
#include "panel_colors.h"
#include "panel_text.h"
#include "response_curve.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>

static const Fl_Color kCurveColor = fl_rgb_color(20, 60, 170);
static const Fl_Color kPhaseColor = fl_rgb_color(210, 110, 0);
static const Fl_Color kDelayColor = fl_rgb_color(140, 40, 160);
static const Fl_Color kGridColor = fl_rgb_color(226, 226, 226);
static const Fl_Color kMinorColor = fl_rgb_color(242, 242, 242);
static const Fl_Color kOffAxisColor = fl_rgb_color(230, 0, 120);
static const Fl_Color kSectionCurveColor = fl_rgb_color(200, 200, 200);
static const Fl_Color kSelectedCurveColor = fl_rgb_color(140, 170, 230);
// The analog prototype, faint and warm, told from the sections' grey.
static const Fl_Color kAnalogColor = fl_rgb_color(245, 185, 120);
static const Fl_Color kCompareColor = fl_rgb_color(0, 150, 110);

// What a plot shows before its owner gives it a section.
static const Section kNoSection = {0, 0, 0, 0};

ResponsePlot::ResponsePlot(int x, int y, int w, int h) : Fl_Widget(x, y, w, h), line(&kNoSection) {}

void ResponsePlot::section(const Section *s, const double *gainDb)
{
    line = s;
    gain = gainDb;
}

static int px(const PlotArea &a, double fx)
{
    return a.x + (int)lround(fx * (a.w - 1));
}

static int py(const PlotArea &a, double fy)
{
    return a.y + a.h - 1 - (int)lround(fy * (a.h - 1));
}

static void drawCurve(const PlotArea &a, const CurvePoint *p, int n)
{
    fl_begin_line();
    for (int i = 0; i < n; i++) {
        if (p[i].breakBefore) {
            fl_end_line();
            fl_begin_line();
        }
        fl_vertex(a.x + p[i].x * (a.w - 1), a.y + a.h - 1 - p[i].y * (a.h - 1));
    }
    fl_end_line();
}

// The axis a section's marks need: a log axis reaches below 20 Hz for a
// pole, a zero or the peak there.
FreqAxis ResponsePlot::axisFor(Section s, SectionCoefficients c)
{
    double hz[3] = {s.poleRadius != 0 ? hzAtRate(s.poleHz, rateHz) : 0, 0, sectionPeakAt(c, rateHz).hz};
    if (!sectionHasFixedZeros(s) && s.zeroRadius != 0)
        hz[1] = hzAtRate(s.zeroHz, rateHz);
    return freqAxisShowing(axisKind, hz, 3, rateHz);
}

void ResponsePlot::drawGrid(const PlotArea &a, FreqAxis fa, const DbAxis *dbAxisShown)
{
    char label[32];
    fl_font(FL_HELVETICA, 11);
    Tick ticks[kMaxTicks];
    int nt = freqTicks(fa, ticks);
    // The labels that fit, a decade's first: never two running together.
    double lx[kMaxTicks], lw[kMaxTicks];
    int which[kMaxTicks], major[kMaxTicks], keep[kMaxTicks], nl = 0;
    for (int i = 0; i < nt; i++) {
        if (!ticks[i].labelled)
            continue;
        formatHz(ticks[i].value, label, sizeof label);
        double mantissa = ticks[i].value / pow(10, floor(log10(ticks[i].value) + 1e-9));
        which[nl] = i;
        lx[nl] = px(a, freqFraction(fa, ticks[i].value));
        lw[nl] = fl_width(label);
        major[nl++] = fa.kind == AXIS_LINEAR || fabs(mantissa - 1) < 1e-6;
    }
    fitTickLabels(lx, lw, major, nl, 6, keep);
    for (int i = 0; i < nt; i++) {
        int tx = px(a, freqFraction(fa, ticks[i].value));
        fl_color(ticks[i].labelled ? kGridColor : kMinorColor);
        fl_line(tx, a.y, tx, a.y + a.h - 1);
        fl_color(FL_BLACK);
        fl_line(tx, a.y + a.h, tx, a.y + a.h + (ticks[i].labelled ? 4 : 2));
    }
    for (int k = 0; k < nl; k++) {
        if (!keep[k])
            continue;
        formatHz(ticks[which[k]].value, label, sizeof label);
        fl_draw(label, (int)lx[k] - 20, a.y + a.h + 5, 40, 12, FL_ALIGN_CENTER);
    }
    nt = dbAxisShown ? dbTicks(*dbAxisShown, ticks) : 0;
    const DbAxis &da = dbAxisShown ? *dbAxisShown : DbAxis{0, -1};
    for (int i = 0; i < nt; i++) {
        int ty = py(a, dbFraction(da, ticks[i].value));
        fl_color(ticks[i].labelled ? kGridColor : kMinorColor);
        fl_line(a.x, ty, a.x + a.w - 1, ty);
        fl_color(FL_BLACK);
        fl_line(a.x - (ticks[i].labelled ? 4 : 2), ty, a.x - 1, ty);
        if (ticks[i].labelled) {
            formatDbTick(ticks[i].value, label, sizeof label);
            fl_draw(label, a.x - 44, ty - 6, 38, 12, FL_ALIGN_RIGHT);
        }
    }
    fl_font(FL_HELVETICA_BOLD, 11);
    fl_color(FL_BLACK);
    if (dbAxisShown)
        fl_draw("dB", a.x - 30, a.y - 18, 28, 12, FL_ALIGN_RIGHT);
    fl_draw(axisKind == AXIS_LOG ? "Hz (log)" : "Hz", a.x + a.w - 60, a.y + a.h + 19, 60, 12, FL_ALIGN_RIGHT);
}

void ResponsePlot::drawPhase(const PlotArea &a, SectionCoefficients c, FreqAxis fa)
{
    char label[32];
    fl_color(kPhaseColor);
    fl_line_style(FL_SOLID, 1);
    drawCurve(a, points, wholeChain() ? cascadePhaseCurve(audibleCascade(*sections), fa, a.w, points)
                                      : phaseCurve(c, fa, a.w, points));
    const int phaseTicks[] = {-180, -90, 0, 90, 180};
    fl_font(FL_HELVETICA, 11);
    for (int deg : phaseTicks) {
        int ty = py(a, (deg + 180) / 360.0);
        fl_line(a.x + a.w, ty, a.x + a.w + 3, ty);
        snprintf(label, sizeof label, "%d\xc2\xb0", deg);
        fl_draw(label, a.x + a.w + 5, ty - 6, 34, 12, FL_ALIGN_LEFT);
    }
    fl_font(FL_HELVETICA_BOLD, 11);
    fl_draw("phase", a.x + a.w + 2, a.y - 18, 42, 12, FL_ALIGN_LEFT);
}

// Its axis on the right, outside, in ms on tidy values; the cursor gives
// the samples too.
void ResponsePlot::drawGroupDelay(const PlotArea &a, SectionCoefficients c, FreqAxis fa)
{
    fl_color(kDelayColor);
    fl_line_style(FL_SOLID, 1);
    DelayAxis ms;
    if (wholeChain()) {
        Cascade whole = audibleCascade(*sections);
        ms = cascadeGroupDelayAxisMs(whole, fa, a.w);
        drawCurve(a, points, cascadeGroupDelayCurve(whole, fa, delayAxisInSamples(ms, whole.fs), a.w, points));
    } else {
        ms = groupDelayAxisMs(c, fa, a.w);
        drawCurve(a, points, groupDelayCurve(c, fa, delayAxisInSamples(ms, fa.fs), a.w, points));
    }
    Tick ticks[kMaxTicks];
    int nt = delayTicks(ms, ticks);
    char label[32];
    fl_font(FL_HELVETICA, 11);
    for (int i = 0; i < nt; i++) {
        int ty = py(a, delayFraction(ms, ticks[i].value));
        fl_line(a.x + a.w, ty, a.x + a.w + 3, ty);
        snprintf(label, sizeof label, "%g", fabs(ticks[i].value) < 1e-9 * ms.step ? 0.0 : ticks[i].value);
        fl_draw(label, a.x + a.w + 5, ty - 6, 40, 12, FL_ALIGN_LEFT);
    }
    fl_font(FL_HELVETICA_BOLD, 11);
    fl_draw("delay ms", a.x + a.w - 20, a.y - 18, 62, 12, FL_ALIGN_RIGHT);
}

// The dashed lines at the pole and zero frequencies, and their x and o
// where the curve (as fractions in points[0..n)) leaves room and no other
// letter is.
void ResponsePlot::drawMarks(const PlotArea &a, FreqAxis fa, int n)
{
    Marker marks[4];
    int nm = frequencyMarkers(*line, fa, marks);
    fl_font(FL_HELVETICA, 11);
    LetterBox places[4][4];
    const double lw = 11.0 / (a.w - 1), lh = 13.0 / (a.h - 1);
    for (int i = 0; i < nm; i++) {
        int mx = px(a, marks[i].x);
        fl_color(marks[i].pole ? kPoleColor : kZeroColor);
        fl_line_style(FL_DASH, 1);
        fl_line(mx, a.y, mx, a.y + a.h - 1);
        fl_line_style(0);
        // The pole's x at the top, the zero's o at the bottom, as in the
        // viewer, unless the curve is there; beside its line, inward first.
        int right = marks[i].x > 0.5;
        double inward = ((right ? mx - 13 : mx + 2) - a.x) / (double)(a.w - 1);
        double outward = ((right ? mx + 2 : mx - 13) - a.x) / (double)(a.w - 1);
        double lx = (right ? mx - 8.5 : mx + 7.5) - a.x;
        double at = labelPlace(points, n, lx / (a.w - 1), 8.0 / a.w, 14.0 / a.h, marks[i].pole);
        double other = at > 0.5 ? 0 : 1 - 14.0 / a.h;
        places[i][0] = {inward, at, lw, lh};
        places[i][1] = {outward, at, lw, lh};
        places[i][2] = {inward, other, lw, lh};
        places[i][3] = {outward, other, lw, lh};
    }
    int chosen[4];
    placeLetters(places, nm, chosen);
    for (int i = 0; i < nm; i++) {
        const LetterBox &b = places[i][chosen[i]];
        fl_color(marks[i].pole ? kPoleColor : kZeroColor);
        fl_draw(marks[i].pole ? "x" : "o", a.x + (int)lround(b.x * (a.w - 1)), py(a, b.y) - 13, 11, 12,
                FL_ALIGN_CENTER);
    }
}

void ResponsePlot::drawOffAxis(const PlotArea &a, int n, DbAxis da)
{
    OffAxisRun runs[kMaxOffAxisRuns];
    int nr = offAxisRuns(dbPoints, n, da, runs);
    fl_color(kOffAxisColor);
    for (int i = 0; i < nr; i++) {
        int x0 = px(a, runs[i].x0), x1 = px(a, runs[i].x1), mid = (x0 + x1) / 2;
        int edge = runs[i].above ? a.y : a.y + a.h - 1;
        int out = runs[i].above ? -1 : 1;
        fl_rectf(x0 - 1, runs[i].above ? edge : edge - 2, x1 - x0 + 3, 3);
        // An arrow pointing the way the curve went.
        fl_polygon(mid - 5, edge - 4 * out, mid + 5, edge - 4 * out, mid, edge + 4 * out);
    }
}

void ResponsePlot::drawCursor(const PlotArea &a, SectionCoefficients c, DbAxis da)
{
    if (cursorX < a.x || cursorX >= a.x + a.w)
        return;
    double hz = freqAtFraction(drawnAxis, (double)(cursorX - a.x) / (a.w - 1));
    ResponsePoint r = sectionResponseAt(c, hz, rateHz);
    double db = r.db + gainDb();
    if (wholeChain()) {
        CascadeResponse whole = cascadeResponse(audibleCascade(*sections), hz);
        db = whole.db;
        r.phaseDeg = whole.phaseDeg;
    }
    fl_color(FL_DARK2);
    fl_line(cursorX, a.y, cursorX, a.y + a.h - 1);
    fl_color(kCurveColor);
    int cy = py(a, dbFraction(da, db));
    fl_pie(cursorX - 3, cy - 3, 7, 7, 0, 360);
    char text[96];
    double delay = !delayShown || phaseShown ? NAN
                   : wholeChain()            ? cascadeGroupDelay(audibleCascade(*sections), hz)
                                             : sectionGroupDelayAt(c, hz, rateHz);
    cursorText(hz, db, r.phaseDeg, phaseShown, delay, text, sizeof text, rateHz);
    // The group delay makes it long: a smaller type, and never over the
    // axis labels either side.
    fl_font(FL_HELVETICA, std::isfinite(delay) ? 11 : 12);
    fl_color(FL_BLACK);
    fl_draw(text, a.x + 2, a.y - 18, a.w - 24, 14, FL_ALIGN_CENTER | FL_ALIGN_CLIP);
}

// A section whose poles are on or outside the circle has no response to
// draw: its frequency axis and marks, and a word saying why, but no curve.
void ResponsePlot::drawNoResponse(const PlotArea &a, FreqAxis fa, Stability stability)
{
    drawGrid(a, fa, nullptr);
    drawMarks(a, fa, 0);
    fl_color(FL_WHITE);
    fl_rectf(a.x + 4, a.y + a.h / 2 - 24, a.w - 8, 62);
    fl_font(FL_HELVETICA_BOLD, 13);
    fl_color(kAlarmColor);
    fl_draw("No response", a.x, a.y + a.h / 2 - 20, a.w, 18, FL_ALIGN_CENTER);
    fl_font(FL_HELVETICA, 12);
    fl_draw(stability == UNSTABLE ? "the poles lie outside the unit circle: the output grows without bound"
                                  : "the poles lie on the unit circle: the output never dies away",
            a.x + 6, a.y + a.h / 2, a.w - 12, 36, FL_ALIGN_CENTER | FL_ALIGN_WRAP);
}

// Each audible section's own curve, faint, the selected one last.
void ResponsePlot::drawSectionCurves(const PlotArea &a, FreqAxis fa, DbAxis da)
{
    const Cascade &k = sections->cascade;
    fl_push_clip(a.x, a.y, a.w, a.h);
    fl_line_style(FL_SOLID, 1);
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < k.count; i++) {
            int selected = i == *selectedSection;
            if (sections->tags[i].bypassed || selected != pass)
                continue;
            int n = sectionMagnitudeDb(k, i, fa, a.w, points);
            for (int j = 0; j < n; j++)
                points[j].y = dbFraction(da, points[j].y);
            fl_color(selected ? kSelectedCurveColor : kSectionCurveColor);
            drawCurve(a, points, n);
        }
    fl_line_style(0);
    fl_pop_clip();
}

// The design's analog prototype as the curve has the design: moved by the
// gain shown against the design's own, and beside the selected section's
// own curve when the plot shows the whole chain.
void ResponsePlot::drawAnalog(const PlotArea &a, FreqAxis fa, DbAxis da)
{
    if (!analogShown || !analogDesigned || !*analogDesigned)
        return;
    double offset = (wholeChain() ? 0 : gainDb()) - *analogGainDb;
    int n = 0;
    for (int i = 0; i <= a.w && n < kMaxCurvePoints; i++) {
        double x = (double)i / a.w;
        double db = analogPrototypeDb(*analogRequest, freqAtFraction(fa, x)) + offset;
        points[n++] = {x, std::isfinite(db) ? dbFraction(da, db) : -1, 0};
    }
    fl_push_clip(a.x, a.y, a.w, a.h);
    fl_color(kAnalogColor);
    fl_line_style(FL_SOLID, 3);
    drawCurve(a, points, n);
    fl_line_style(0);
    fl_pop_clip();
}

// The quantized response, dashed in the target's colour over the ideal:
// the whole cascade's over the whole's curve, else the selected section's,
// whose share of the gain is taken off again when the plot shows the
// section alone.
void ResponsePlot::drawTarget(const PlotArea &a, FreqAxis fa, DbAxis da)
{
    const TargetShown *t = targetOf;
    if (!t || !t->on || !t->a.ok)
        return;
    for (int k = 0; k < t->stages; k++)
        if (t->a.roots[k].silent)
            return;
    int whole = wholeChain() || t->stages == 1;
    if (!whole && t->selectedStage < 0)
        return;
    const Stage *from = whole ? t->a.q.value : &t->a.q.value[t->selectedStage];
    int count = whole ? t->a.q.stages : 1;
    double offset = 0;
    if (!wholeChain()) {
        double b0 = t->idealStages[whole ? 0 : t->selectedStage].b0;
        offset = gainDb() - (b0 != 0 ? 20 * log10(fabs(b0)) : t->gainDb);
    }
    int n = 0;
    for (int i = 0; i <= a.w && n < kMaxCurvePoints; i++) {
        double x = (double)i / a.w;
        double db = cascadeMagnitudeDb(from, count, freqAtFraction(fa, x), rateHz) + offset;
        points[n++] = {x, std::isfinite(db) ? dbFraction(da, db) : -1, 0};
    }
    fl_push_clip(a.x, a.y, a.w, a.h);
    fl_color(kTargetColor);
    fl_line_style(FL_DASH, 2);
    drawCurve(a, points, n);
    fl_line_style(0);
    fl_pop_clip();
}

void ResponsePlot::draw()
{
    PlotArea a = plotArea(x(), y(), w(), h());
    SectionCoefficients c = sectionCoefficients(*line);
    FreqAxis fa = axisFor(*line, c);
    // A zoom kept while the whole it lies in moves; another kind of axis ends it.
    wholeAxis = fa;
    if (freqByHand && handFreq.kind == fa.kind)
        fa = keepFreqAxisWithin(handFreq, fa);
    else
        freqByHand = 0;
    Stability stability = sectionStability(c);
    if (stability != STABLE) {
        drawnAxis = fa;
        fl_push_clip(x(), y(), w(), h());
        fl_color(color());
        fl_rectf(x(), y(), w(), h());
        fl_color(FL_WHITE);
        fl_rectf(a.x, a.y, a.w, a.h);
        drawNoResponse(a, fa, stability);
        fl_color(FL_DARK3);
        fl_rect(a.x - 1, a.y - 1, a.w + 2, a.h + 2);
        fl_pop_clip();
        return;
    }
    int n = wholeChain() ? cascadeMagnitudeDb(audibleCascade(*sections), fa, a.w, dbPoints)
                         : magnitudeDb(c, sectionPeakAt(c, rateHz), gainDb(), fa, a.w, dbPoints);
    CurveExtent e = curveExtent(dbPoints, n);
    int showB = comparedShown && *comparedShown && gain;
    if (showB) {
        // The range takes in B's curve too.
        CurveExtent eb = curveExtent(points, cascadeMagnitudeDb(audibleCascade(*compared), fa, a.w, points));
        if (eb.lowest == eb.lowest && !(e.lowest <= eb.lowest))
            e.lowest = eb.lowest;
        if (eb.highest == eb.highest && !(e.highest >= eb.highest))
            e.highest = eb.highest;
        e.reachesMinusInf |= eb.reachesMinusInf;
    }
    DbAxis da = rangeByHand ? handRange : autoDbAxis(e.lowest, e.highest, e.reachesMinusInf);
    drawnRange = da;
    drawnAxis = fa;

    fl_push_clip(x(), y(), w(), h());
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    fl_color(FL_WHITE);
    fl_rectf(a.x, a.y, a.w, a.h);
    drawGrid(a, fa, &da);
    drawAnalog(a, fa, da);
    if (wholeChain())
        drawSectionCurves(a, fa, da);
    for (int i = 0; i < n; i++)
        points[i] = {dbPoints[i].x, dbFraction(da, dbPoints[i].y), 0};
    drawMarks(a, fa, n);
    if (phaseShown)
        drawPhase(a, c, fa);
    else if (delayShown)
        drawGroupDelay(a, c, fa);
    // The phase or the delay drew over the scratch points: the magnitude again.
    for (int i = 0; i < n; i++)
        points[i] = {dbPoints[i].x, dbFraction(da, dbPoints[i].y), 0};
    fl_push_clip(a.x, a.y, a.w, a.h);
    fl_color(kCurveColor);
    fl_line_style(FL_SOLID, 2);
    drawCurve(a, points, n);
    fl_line_style(0);
    if (showB) {
        int nb = cascadeMagnitudeDb(audibleCascade(*compared), fa, a.w, points);
        for (int i = 0; i < nb; i++)
            points[i].y = dbFraction(da, points[i].y);
        fl_color(kCompareColor);
        fl_line_style(FL_DASH, 2);
        drawCurve(a, points, nb);
        fl_line_style(0);
    }
    fl_pop_clip();
    drawTarget(a, fa, da);
    drawOffAxis(a, n, da);
    drawCursor(a, c, da);
    if (freqByHand && cursorX < 0) {
        fl_font(FL_HELVETICA, 11);
        fl_color(FL_DARK3);
        fl_draw(rangeByHand ? "zoomed: double-click an axis resets it" : "Hz zoomed: double-click the axis resets",
                a.x + 10, a.y - 18, a.w - 70, 14, FL_ALIGN_CENTER | FL_ALIGN_CLIP);
    } else if (rangeByHand && cursorX < 0) {
        fl_font(FL_HELVETICA, 11);
        fl_color(FL_DARK3);
        // Within the room between the axis labels, never over them.
        fl_draw("dB range by hand: double-click resets", a.x + 10, a.y - 18, a.w - 70, 14,
                FL_ALIGN_CENTER | FL_ALIGN_CLIP);
    }

    fl_color(FL_DARK3);
    fl_rect(a.x - 1, a.y - 1, a.w + 2, a.h + 2);
    fl_pop_clip();
}

// The dB at a pixel row of the range last drawn.
double ResponsePlot::dbAtY(const PlotArea &a, int y)
{
    double f = (double)(a.y + a.h - 1 - y) / (a.h - 1);
    return drawnRange.bottom + f * (drawnRange.top - drawnRange.bottom);
}

int ResponsePlot::handle(int event)
{
    PlotArea a = plotArea(x(), y(), w(), h());
    switch (event) {
    case FL_ENTER:
    case FL_MOVE:
        cursorX = Fl::event_x() >= a.x && Fl::event_x() < a.x + a.w ? Fl::event_x() : -1;
        redraw();
        return 1;
    case FL_LEAVE:
        cursorX = -1;
        redraw();
        return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0)
            return 0;
        if (Fl::event_y() >= a.y + a.h) {
            // Over the frequency axis: closer about the frequency under the pointer.
            double f = (double)(Fl::event_x() - a.x) / (a.w - 1);
            handFreq = zoomFreqAxis(drawnAxis, wholeAxis, freqAtFraction(drawnAxis, f < 0 ? 0 : f > 1 ? 1 : f),
                                    Fl::event_dy() > 0 ? 1.25 : 0.8);
            freqByHand = !freqAxisIsWhole(handFreq, wholeAxis);
            redraw();
            return 1;
        }
        handRange = zoomDbAxis(drawnRange, dbAtY(a, Fl::event_y()), Fl::event_dy() > 0 ? 1.25 : 0.8);
        rangeByHand = 1;
        redraw();
        return 1;
    case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 0;
        dragOnAxis = Fl::event_y() >= a.y + a.h;
        if (Fl::event_clicks()) {
            if (dragOnAxis)
                freqByHand = 0;
            else
                rangeByHand = 0;
            redraw();
            return 1;
        }
        dragFromX = Fl::event_x();
        dragFromY = Fl::event_y();
        dragFromRange = drawnRange;
        dragFromAxis = drawnAxis;
        return 1;
    case FL_DRAG: {
        if (dragOnAxis) {
            // The axis follows the pointer: dragged right, lower frequencies come in.
            handFreq = panFreqAxis(dragFromAxis, wholeAxis, -(double)(Fl::event_x() - dragFromX) / (a.w - 1));
            freqByHand = !freqAxisIsWhole(handFreq, wholeAxis);
            cursorX = -1;
            redraw();
            return 1;
        }
        double perPixel = (dragFromRange.top - dragFromRange.bottom) / (a.h - 1);
        handRange = panDbAxis(dragFromRange, (Fl::event_y() - dragFromY) * perPixel);
        rangeByHand = 1;
        cursorX = -1;
        redraw();
        return 1;
    }
    case FL_RELEASE:
        return 1;
    }
    return Fl_Widget::handle(event);
}
