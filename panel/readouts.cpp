// The readouts under the controls and the plot row: what the panel state
// works out to, redone whenever its section changes.
#include "panel_layout.h"
#include "panel_text.h"
#include "panel_window.h"
#include "response_plot.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

// ---- state ------------------------------------------------------------------

static const Fl_Color kUnstableColor = fl_rgb_color(190, 0, 0);
static const Fl_Color kStableColor = fl_rgb_color(0, 110, 40);

static Fl_Box *coefficientsBox, *transferBox, *stabilityBox, *responseBox;
static ResponsePlot *plot;

// ---- showing the state ------------------------------------------------------

void showReadouts(void)
{
    Section section = panelState().section;
    Readouts r = makeReadouts(section);
    coefficientsBox->copy_label(r.coefficients);
    transferBox->copy_label(r.transfer);
    stabilityBox->copy_label(r.stability);
    if (r.state == STABLE) {
        stabilityBox->color(FL_BACKGROUND_COLOR);
        stabilityBox->labelcolor(kStableColor);
    } else {
        stabilityBox->color(kUnstableColor);
        stabilityBox->labelcolor(FL_WHITE);
    }
    responseBox->copy_label(r.response);
    // Flat boxes: each repaints its own background under the new text.
    coefficientsBox->redraw();
    transferBox->redraw();
    stabilityBox->redraw();
    responseBox->redraw();
    plotSetSection(section);
    plot->redraw();
}

void showReadoutsOf(const StateNews &news)
{
    if (news.changed & CHANGED_SECTION)
        showReadouts();
}

// ---- callbacks --------------------------------------------------------------

static void logAxisCb(Fl_Widget *w, void *)
{
    plotSetAxis(((Fl_Check_Button *)w)->value() ? AXIS_LOG : AXIS_LINEAR);
    plot->redraw();
}

static void phaseCb(Fl_Widget *w, void *)
{
    plotShowPhase(((Fl_Check_Button *)w)->value());
    plot->redraw();
}

void copyCb(Fl_Widget *, void *)
{
    char text[512];
    int n = copyText(panelState().section, text, sizeof text);
    Fl::copy(text, n, 1);
    say("Copied the line and b, a to the clipboard.", 0);
}

// ---- the rows ---------------------------------------------------------------

static Fl_Box *readoutLine(int y, int w, int h)
{
    Fl_Box *b = new Fl_Box(FL_FLAT_BOX, 10, y, w, h, nullptr);
    b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    b->labelfont(FL_COURIER);
    b->labelsize(13);
    return b;
}

void buildReadouts(void)
{
    coefficientsBox = readoutLine(kReadoutY, 500, 20);
    stabilityBox = new Fl_Box(kStabilityX, kReadoutY, kStabilityW, 22);
    stabilityBox->box(FL_FLAT_BOX);
    stabilityBox->labelfont(FL_HELVETICA_BOLD);
    transferBox = readoutLine(kReadoutY + 21, 682, 20);
    responseBox = new Fl_Box(FL_FLAT_BOX, 10, kReadoutY + 42, 682, 22, nullptr);
    responseBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

void buildPlotRow(void)
{
    plot = new ResponsePlot(kPlotX, kPlotY, kPlotW, kPlotH);

    Fl_Check_Button *logAxis = new Fl_Check_Button(kLogAxisX, kBottomRowY, kLogAxisW, kRowH, "Log frequency axis");
    logAxis->value(1);
    logAxis->callback(logAxisCb);
    Fl_Check_Button *phase = new Fl_Check_Button(kPhaseX, kBottomRowY, kPhaseW, kRowH, "Phase");
    phase->callback(phaseCb);
    Fl_Button *copy = new Fl_Button(kCopyX, kBottomRowY, kCopyW, kRowH, "Copy");
    copy->tooltip("Copies the line and b, a (Ctrl+C)");
    copy->callback(copyCb);
}
