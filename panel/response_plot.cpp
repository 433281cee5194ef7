#include "response_plot.h"

#include "analysis.h"
#include "response_curve.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>

// ---- state ------------------------------------------------------------------
// FLTK thread only; the panel sets these and asks for a redraw.

static Section shown;                       // the filter plotted
static FreqAxisKind axisKind = AXIS_LOG;    // log or linear frequency axis
static int phaseShown;                      // draw the phase curve too
static CurvePoint points[kMaxCurvePoints];  // scratch for one curve

// Room for the labels around the inner area.
static const int kLeft = 46, kRight = 44, kTop = 20, kBottom = 34;

static const Fl_Color kCurveColor = fl_rgb_color(20, 60, 170);
static const Fl_Color kPhaseColor = fl_rgb_color(210, 110, 0);
static const Fl_Color kPoleColor = fl_rgb_color(200, 30, 30);
static const Fl_Color kZeroColor = fl_rgb_color(0, 130, 70);
static const Fl_Color kGridColor = fl_rgb_color(226, 226, 226);
static const Fl_Color kMinorColor = fl_rgb_color(242, 242, 242);

void plotSetSection(Section s)
{
    shown = s;
}

void plotSetAxis(FreqAxisKind kind)
{
    axisKind = kind;
}

void plotShowPhase(int on)
{
    phaseShown = on;
}

PlotArea plotArea(int x, int y, int w, int h)
{
    PlotArea a = {x + kLeft, y + kTop, w - kLeft - kRight, h - kTop - kBottom};
    return a;
}

ResponsePlot::ResponsePlot(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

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

void ResponsePlot::draw()
{
    PlotArea a = plotArea(x(), y(), w(), h());
    SectionCoefficients c = sectionCoefficients(shown);
    FreqAxis fa = freqAxis(axisKind);
    Peak peak = sectionPeak(c);
    DbAxis da = dbAxis(peak.db);

    fl_push_clip(x(), y(), w(), h());
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    fl_color(FL_WHITE);
    fl_rectf(a.x, a.y, a.w, a.h);

    char label[32];
    fl_font(FL_HELVETICA, 11);
    Tick ticks[kMaxTicks];
    int nt = freqTicks(fa, ticks);
    for (int i = 0; i < nt; i++) {
        int tx = px(a, freqFraction(fa, ticks[i].value));
        fl_color(ticks[i].labelled ? kGridColor : kMinorColor);
        fl_line(tx, a.y, tx, a.y + a.h - 1);
        fl_color(FL_BLACK);
        fl_line(tx, a.y + a.h, tx, a.y + a.h + (ticks[i].labelled ? 4 : 2));
        if (ticks[i].labelled) {
            formatHz(ticks[i].value, label, sizeof label);
            fl_draw(label, tx - 20, a.y + a.h + 5, 40, 12, FL_ALIGN_CENTER);
        }
    }
    nt = dbTicks(da, ticks);
    for (int i = 0; i < nt; i++) {
        int ty = py(a, dbFraction(da, ticks[i].value));
        fl_color(kGridColor);
        fl_line(a.x, ty, a.x + a.w - 1, ty);
        fl_color(FL_BLACK);
        fl_line(a.x - (ticks[i].labelled ? 4 : 2), ty, a.x - 1, ty);
        if (ticks[i].labelled) {
            snprintf(label, sizeof label, "%g", ticks[i].value);
            fl_draw(label, a.x - 44, ty - 6, 38, 12, FL_ALIGN_RIGHT);
        }
    }
    fl_font(FL_HELVETICA_BOLD, 11);
    fl_color(FL_BLACK);
    fl_draw("dB", a.x - 30, a.y - 18, 28, 12, FL_ALIGN_RIGHT);
    fl_draw(axisKind == AXIS_LOG ? "Hz (log)" : "Hz", a.x + a.w - 60, a.y + a.h + 19, 60, 12, FL_ALIGN_RIGHT);

    Marker marks[4];
    int nm = frequencyMarkers(shown, fa, marks);
    fl_font(FL_HELVETICA, 11);
    for (int i = 0; i < nm; i++) {
        int mx = px(a, marks[i].x);
        fl_color(marks[i].pole ? kPoleColor : kZeroColor);
        fl_line_style(FL_DASH, 1);
        fl_line(mx, a.y, mx, a.y + a.h - 1);
        fl_line_style(0);
        // The pole's X at the top, the zero's O at the bottom, as in the viewer.
        const char *sign = marks[i].pole ? "x" : "o";
        int ly = marks[i].pole ? a.y + 1 : a.y + a.h - 13;
        int lx = marks[i].x > 0.5 ? mx - 13 : mx + 2;
        fl_draw(sign, lx, ly, 11, 12, FL_ALIGN_CENTER);
    }

    if (phaseShown) {
        fl_color(kPhaseColor);
        fl_line_style(FL_SOLID, 1);
        drawCurve(a, points, phaseCurve(c, fa, a.w, points));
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

    fl_color(kCurveColor);
    fl_line_style(FL_SOLID, 2);
    drawCurve(a, points, magnitudeCurve(c, peak, fa, da, a.w, points));
    fl_line_style(0);

    fl_color(FL_DARK3);
    fl_rect(a.x - 1, a.y - 1, a.w + 2, a.h + 2);
    fl_pop_clip();
}
