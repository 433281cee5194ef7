// The readouts under the controls and the plot row: what the panel state
// works out to, redone whenever its section or its gain changes. Both show
// the filter with its gain unless "Section alone" is on; the line the
// viewer gets never carries the gain.
#include "readouts.h"

#include "cascade_export.h"
#include "compare.h"
#include "panel_colors.h"
#include "panel_file.h"
#include "panel_layout.h"
#include "panel_text.h"
#include "response_plot.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Button.H>

#include <cstdio>
#include <cstring>
#include <string>

// ---- state ------------------------------------------------------------------


static Fl_Box *coefficientsBox, *transferBox, *stabilityBox, *responseBox, *bandwidthBox;
static ResponsePlot *plot;
static Fl_Input *gainField;          // the gain in dB
static Fl_Check_Button *sectionAlone;  // readouts and plot without the gain
static Fl_Check_Button *phaseButton, *delayButton;  // at most one of the two on
static Fl_Check_Button *logAxisButton;
static Fl_Check_Button *analogButton;  // the design's analog prototype behind the curve
static const TargetShown *target;    // the Target row's, given by main; null: none

// ---- showing the state ------------------------------------------------------

// The gain the readouts and the plot add to the section.
static double shownGainDb(void)
{
    return sectionAlone->value() ? 0 : panelState().gainDb;
}

void showReadouts(void)
{
    Section section = panelState().section;
    Readouts r = makeReadouts(section, shownGainDb(), panelRate(panelState()));
    coefficientsBox->copy_label(r.coefficients);
    transferBox->copy_label(r.transfer);
    stabilityBox->copy_label(r.stability);
    if (r.state == STABLE) {
        stabilityBox->color(FL_BACKGROUND_COLOR);
        stabilityBox->labelcolor(kStableColor);
    } else {
        stabilityBox->color(kAlarmColor);
        stabilityBox->labelcolor(FL_WHITE);
    }
    responseBox->copy_label(r.response);
    // With a target chosen, its line takes the bandwidth's place: the
    // shift, the headroom, the limit cycle and the noise floor.
    if (target && target->on) {
        char text[256];
        targetReadout(*target, text, sizeof text);
        bandwidthBox->copy_label(text);
        bandwidthBox->copy_tooltip(text);
        bandwidthBox->labelsize(target->stages > 1 ? 10 : 11);
    } else {
        bandwidthBox->copy_label(r.bandwidth);
        bandwidthBox->copy_tooltip(nullptr);
        bandwidthBox->labelsize(FL_NORMAL_SIZE);
    }
    // Flat boxes: each repaints its own background under the new text.
    coefficientsBox->redraw();
    transferBox->redraw();
    stabilityBox->redraw();
    responseBox->redraw();
    bandwidthBox->redraw();
    plot->rate(panelRate(panelState()));
    plot->section(&panelState().section, sectionAlone->value() ? nullptr : &panelState().gainDb);
    plot->chain(&panelState().a, &panelState().selected);
    plot->comparedWith(&panelState().b, &panelState().hasB);
    plot->target(target);
    plot->analog(&panelState().designed, &panelState().design, &panelState().designGainDb);
    if (panelState().designed)
        analogButton->activate();
    else
        analogButton->deactivate();
    plot->redraw();
    char text[32];
    formatField((float)panelState().gainDb, text, sizeof text);
    gainField->value(text);
    gainField->position(0);  // the sign and the leading digits in view, however long
}

void showTargetIn(const TargetShown *t)
{
    target = t;
}

void showReadoutsOf(const StateNews &news)
{
    if (news.changed & (CHANGED_SECTION | CHANGED_GAIN | CHANGED_CHAIN | CHANGED_B | CHANGED_RATE))
        showReadouts();
}

// ---- callbacks --------------------------------------------------------------

int revertGainField(Fl_Widget *focus)
{
    if (focus != gainField)
        return 0;
    char text[32];
    formatField((float)panelState().gainDb, text, sizeof text);
    if (!strcmp(text, gainField->value()))
        return 0;
    gainField->value(text);
    gainField->position(0);
    return 1;
}

static void gainCb(Fl_Widget *w, void *)
{
    if (!w->active_r())
        return;
    double v;
    TypedValue t = readTypedValue(((Fl_Input *)w)->value(), -kGainLimitDb, kGainLimitDb, &v);
    ((Fl_Input *)w)->position(((Fl_Input *)w)->size());
    if (t != TYPED_OK) {
        char text[128];
        snprintf(text, sizeof text, "Gain \"%.40s\": %s: -%g to %g dB; nothing changed (Escape puts it back).",
                 ((Fl_Input *)w)->value(), typedValueWord(t), kGainLimitDb, kGainLimitDb);
        panelTell(text, 1);
        return;
    }
    if (!(panelChange(gainChange(v)) & CHANGED_GAIN))
        showReadouts();
}

static void sectionAloneCb(Fl_Widget *, void *)
{
    showReadouts();
}

static void logAxisCb(Fl_Widget *w, void *)
{
    plot->axis(((Fl_Check_Button *)w)->value() ? AXIS_LOG : AXIS_LINEAR);
    plot->redraw();
}

// The phase and the group delay share the right-hand axis: one at a time.
static void overlayCb(Fl_Widget *w, void *)
{
    Fl_Check_Button *other = w == phaseButton ? delayButton : phaseButton;
    if (((Fl_Check_Button *)w)->value())
        other->value(0);
    plot->showPhase(phaseButton->value());
    plot->showGroupDelay(delayButton->value());
    plot->redraw();
}

static void analogCb(Fl_Widget *w, void *)
{
    plot->showAnalog(((Fl_Check_Button *)w)->value());
    plot->redraw();
}

void copyCb(Fl_Widget *, void *)
{
    char text[512];
    int n = copyText(panelState().section, panelState().gainDb, text, sizeof text);
    std::string all(text, n);
    if (target) {
        static char lines[8192];   // a line a stage, 64 of them
        targetCopyText(*target, lines, sizeof lines);
        all += lines;
    }
    Fl::copy(all.c_str(), (int)all.size(), 1);
    panelTell("Copied the line and b, a to the clipboard.", 0);
}

// The section with the panel's gain, as the design it came from would be.
static void copyAsCb(Fl_Widget *w, void *)
{
    int item = ((Fl_Menu_Button *)w)->value();
    std::vector<CopyAsItem> items = copyAsItems();
    if (item < 0 || item >= (int)items.size())
        return;
    const CopyAsItem &f = items[item];
    const PanelState &s = panelState();
    std::string text;
    // A cascade of more than one section goes whole, its bypassed sections
    // left out, as each format runs a chain.
    int whole = s.a.cascade.count > 1;
    int ok = whole ? formatCascadeExport(f.format, f.useDouble, audibleCascade(s.a), &text)
                   : copyAsText(s.section, s.gainDb, f.format, f.useDouble, &text, panelRate(s));
    if (!ok) {
        panelTell("A coefficient is too large for that format; nothing was copied.", 1);
        return;
    }
    Fl::copy(text.c_str(), (int)text.size(), 1);
    char words[96];
    snprintf(words, sizeof words, whole ? "Copied the cascade as %s to the clipboard." : "Copied the filter as %s to the clipboard.",
             f.label.c_str());
    panelTell(words, 0);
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
    const int h = kReadoutLineH;
    coefficientsBox = readoutLine(kReadoutY, 500, h);
    stabilityBox = new Fl_Box(kStabilityX, kReadoutY, kStabilityW, h);
    stabilityBox->box(FL_FLAT_BOX);
    stabilityBox->labelfont(FL_HELVETICA_BOLD);
    transferBox = readoutLine(kReadoutY + h, 682, h);
    responseBox = new Fl_Box(FL_FLAT_BOX, 10, kReadoutY + 2 * h, 682, h, nullptr);
    responseBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    bandwidthBox = new Fl_Box(FL_FLAT_BOX, 10, kReadoutY + 3 * h, kGainX - 60 - 10, h, nullptr);
    bandwidthBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    gainField = new Fl_Input(kGainX, kGainY, kGainW, kGainH, "Gain dB");
    gainField->when(FL_WHEN_ENTER_KEY_ALWAYS | FL_WHEN_RELEASE);
    gainField->tooltip("The gain the section leaves out, which a design sets; the readouts and the plot "
                       "add it, the viewer's line never carries it. Return sets it, Escape puts it back");
    gainField->callback(gainCb);
    sectionAlone = new Fl_Check_Button(kSectionAloneX, kGainY, kSectionAloneW, kGainH, "Section alone");
    sectionAlone->tooltip("The readouts and the plot without the gain, as the viewer has the section "
                          "(Space or Return)");
    sectionAlone->callback(sectionAloneCb);
}

Fl_Widget *buildPlotRow(void)
{
    plot = new ResponsePlot(kPlotX, kPlotY, kPlotW, kPlotH);
    plot->tooltip("Wheel: zoom the dB axis; over the frequency axis, the frequencies about the pointer. Drag: "
                  "move either. Double-click: the dB range that follows the curve, or on the frequency "
                  "axis the whole range");

    Fl_Check_Button *logAxis = logAxisButton =
        new Fl_Check_Button(kLogAxisX, kBottomRowY, kLogAxisW, kRowH, "Log frequency axis");
    logAxis->value(1);
    logAxis->tooltip("A log frequency axis, or a linear one from 0 Hz as the viewer's circle has it "
                     "(Space or Return)");
    logAxis->callback(logAxisCb);
    phaseButton = new Fl_Check_Button(kPhaseX, kBottomRowY, kPhaseW, kRowH, "Phase");
    phaseButton->tooltip("The phase too, on the right-hand scale (Space or Return)");
    phaseButton->callback(overlayCb);
    Fl_Button *copy = new Fl_Button(kCopyX, kBottomRowY, kCopyW, kRowH, "Copy");
    copy->tooltip("Copies the line, b and a with the gain, and the gain (Ctrl+C, or Return when focused)");
    copy->callback(copyCb);
    delayButton = new Fl_Check_Button(kDelayX, kSecondRowY, kDelayW, kRowH, "Group delay");
    delayButton->tooltip("The group delay instead, in samples and ms on the right-hand scale (Space or Return)");
    delayButton->callback(overlayCb);
    analogButton = new Fl_Check_Button(kAnalogX, kSecondRowY, kAnalogW, kRowH, "Analog");
    analogButton->tooltip("The analog prototype of the design, faint behind the curve, to see how far the "
                          "design lies from it near fs / 2; greyed for a section by hand (Space or Return)");
    analogButton->callback(analogCb);
    Fl_Menu_Button *copyAs = new Fl_Menu_Button(kCopyAsX, kSecondRowY, kCopyAsW, kRowH, "Copy as");
    copyAs->tooltip("Copies the filter, with the panel's gain, in a format for another tool");
    for (const CopyAsItem &f : copyAsItems())
        copyAs->add(f.label.c_str(), 0, copyAsCb);
    return plot;
}

// ---- the panel's file -------------------------------------------------------

void plotAxesOf(PlotAxes *p)
{
    memset(p, 0, sizeof *p);
    p->logAxis = logAxisButton->value();
    p->overlay = phaseButton->value() ? OVERLAY_PHASE : delayButton->value() ? OVERLAY_DELAY : OVERLAY_NONE;
    p->sectionAlone = sectionAlone->value();
    DbAxis db;
    p->dbFixed = plot->dbRangeByHand(&db);
    FreqAxis fa;
    p->freqZoomed = plot->freqRangeByHand(&fa);
    if (p->freqZoomed) {
        p->freqLo = fa.lo;
        p->freqHi = fa.hi;
    }
    if (p->dbFixed) {
        p->dbTop = db.top;
        p->dbBottom = db.bottom;
    }
}

void showPlotAxesFrom(const PlotAxes &p)
{
    logAxisButton->value(p.logAxis);
    plot->axis(p.logAxis ? AXIS_LOG : AXIS_LINEAR);
    phaseButton->value(p.overlay == OVERLAY_PHASE);
    delayButton->value(p.overlay == OVERLAY_DELAY);
    plot->showPhase(phaseButton->value());
    plot->showGroupDelay(delayButton->value());
    sectionAlone->value(p.sectionAlone);
    DbAxis db = {p.dbTop, p.dbBottom};
    plot->setDbRange(p.dbFixed, db);
    FreqAxis fa = {p.logAxis ? AXIS_LOG : AXIS_LINEAR, p.freqLo, p.freqHi, panelRate(panelState())};
    plot->setFreqRange(p.freqZoomed, fa);
    showReadouts();
}
