// The design row: a type, f0 and what the type takes, and Apply (or Return
// in any of its fields), which puts the design's section and gain into the
// panel state or says why it cannot; and the rate the panel works at.
#include "design_row.h"

#include "design.h"
#include "matched.h"
#include "panel_file.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "panel_text.h"
#include "rate.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/fl_ask.H>

#include <cmath>
#include <cstdio>
#include <cstring>

// ---- state ------------------------------------------------------------------

static Fl_Choice *designType;
static Fl_Input *designF0, *designWidth, *designGain, *designSlope;
static Fl_Choice *designWidthKind;  // Q or bandwidth
static Fl_Choice *designPut;        // PUT_*: where Apply puts the design
static Fl_Check_Button *designMatched;  // poles by impulse invariance (matched.h), where the type has that form
static char applied[4][32];         // what the fields held when last applied, for Escape
static Fl_Choice *rateChoice;       // the rates of kRates, then a typed one

// The rates audio and embedded DSP run at; any other up to 384000 Hz is typed.
static const double kRates[] = {8000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
static const int kRateCount = sizeof kRates / sizeof kRates[0];

// The Q field's first text, which stands for 1/sqrt(2) exactly, the
// command line's default.
static const char kDefaultQText[] = "0.7071";

static Fl_Input **designFields(void)
{
    static Fl_Input *all[4];
    Fl_Input *now[4] = {designF0, designWidth, designGain, designSlope};
    memcpy(all, now, sizeof all);
    return all;
}

static void keepApplied(void)
{
    for (int i = 0; i < 4; i++)
        snprintf(applied[i], sizeof applied[i], "%s", designFields()[i]->value());
}

int revertDesignField(Fl_Widget *focus)
{
    for (int i = 0; i < 4; i++)
        if (focus == designFields()[i] && strcmp(applied[i], designFields()[i]->value())) {
            designFields()[i]->value(applied[i]);
            return 1;
        }
    return 0;
}

// Where Apply puts the design's section: in place of the selected one (as
// it always did, the design kept for a change of rate), in place of every
// one, or after the selected one as a band of an equalizer.
enum { PUT_SELECTED, PUT_ALL, PUT_ADD };

// ---- callbacks --------------------------------------------------------------

// The matched box greyed for a type without that form, its tooltip saying
// why; the types that have it listed from the library's own test of each.
static void showMatchedFor(DesignType type)
{
    static char why[300];
    if (designCanMatch(type)) {
        designMatched->activate();
        designMatched->tooltip("The poles by impulse invariance and the analog prototype's magnitude matched at "
                               "0 Hz, f0 and fs / 2, as polezo-design --matched makes it; off: the cookbook's "
                               "bilinear design, which cramps near fs / 2");
        return;
    }
    designMatched->deactivate();
    int n = snprintf(why, sizeof why, "A %s has no matched form: matched is for", designTypeName(type));
    const char *sep = " ";
    for (int t = 0; t < DESIGN_TYPE_COUNT; t++)
        if (designCanMatch((DesignType)t)) {
            n += snprintf(why + n, sizeof why - n, "%s%s", sep, designTypeName((DesignType)t));
            sep = ", ";
        }
    designMatched->tooltip(why);
}

static void showDesignFields(void)
{
    DesignType type = (DesignType)designType->value();
    Fl_Widget *takes[][2] = {{designWidth, designWidthKind}, {designGain, nullptr}, {designSlope, nullptr}};
    int on[] = {designTakesWidth(type), designTakesGain(type), designTakesSlope(type)};
    for (int i = 0; i < 3; i++)
        for (Fl_Widget *w : takes[i])
            if (w) {
                if (on[i])
                    w->activate();
                else
                    w->deactivate();
            }
    showMatchedFor(type);
}

static void designTypeCb(Fl_Widget *, void *)
{
    showDesignFields();
}

// A design field as a number, or a refusal said in the message line.
static int designNumber(Fl_Input *field, const char *name, double *v)
{
    TypedValue t = readTypedValue(field->value(), -HUGE_VAL, HUGE_VAL, v);
    if (t == TYPED_OK)
        return 1;
    char text[96];
    snprintf(text, sizeof text, "%s: %s; nothing changed.", name, typedValueWord(t));
    panelTell(text, 1);
    return 0;
}

static void applyCb(Fl_Widget *w, void *)
{
    // Return selects a field's text; left so, Ctrl+C would copy it, not the line.
    if (Fl_Input *in = dynamic_cast<Fl_Input *>(w))
        in->position(in->size());
    DesignType type = (DesignType)designType->value();
    double f0;
    if (!designNumber(designF0, "f0", &f0))
        return;
    DesignRequest request = defaultDesignRequest(type, f0);
    request.fs = panelRate(panelState());
    if (designTakesWidth(type)) {
        request.width = designWidthKind->value() == 0 ? WIDTH_Q : WIDTH_BANDWIDTH_HZ;
        if (!designNumber(designWidth, request.width == WIDTH_Q ? "Q" : "bandwidth", &request.widthValue))
            return;
        if (request.width == WIDTH_Q && !strcmp(designWidth->value(), kDefaultQText))
            request.widthValue = M_SQRT1_2;
    }
    if (designTakesGain(type) && !designNumber(designGain, "gain", &request.gainDb))
        return;
    if (designTakesSlope(type) && !designNumber(designSlope, "slope", &request.slope))
        return;
    request.matched = designMatched->active() && designMatched->value();
    Design d = makeDesign(request);
    char text[400];
    if (!d.ok) {
        snprintf(text, sizeof text, "%s", d.reason);
        panelTell(text, 1);
        return;
    }
    int put = designPut->value();
    char problem[128] = "its gain is past what the panel takes";
    int refused;
    if (put == PUT_SELECTED) {
        refused = panelChange(designChangeOf(d, request)) & CHANGE_REFUSED;
    } else if (!sectionInRange(d.line) || fabs(20 * log10(fabs(d.gain))) > kGainLimitDb) {
        refused = 1;
    } else {
        ChainPick p = chainPickOf(panelState());
        CascadeSection s = sectionOfLine(d.line, d.gain);
        const char *kind = designTypeName(type);
        if (put == PUT_ALL) {
            Cascade one = p.chain.cascade;
            one.count = 1;
            one.gain = 1;
            one.sections[0] = s;
            chainPutDesign(&p, one, kind, 1, text, sizeof text);
        } else if (!chainAdd(&p, s, kind)) {
            snprintf(text, sizeof text, "The cascade holds %d sections already; nothing changed.",
                     kCascadeMaxSections);
            panelTell(text, 1);
            return;
        }
        p.chain.tags[p.selected].hasLine = 1;
        p.chain.tags[p.selected].line = d.line;
        refused = panelChange(chainChange(p)) & CHANGE_REFUSED;
    }
    if (refused) {
        sectionRangeProblem(d.line, problem, sizeof problem);
        snprintf(text, sizeof text, "The design lies outside the controls' range: %s; nothing changed.", problem);
        panelTell(text, 1);
        return;
    }
    keepApplied();
    char line[128];
    formatSectionLine(d.line, line, sizeof line);
    line[strcspn(line, "\n")] = 0;
    const char *where[] = {"", " in place of every section", " added as a band"};
    snprintf(text, sizeof text, "%s%s at %g Hz%s: %s", request.matched ? "matched " : "", designTypeName(type), f0,
             where[put], line);
    panelTell(text, 0);
}

// ---- the rate ---------------------------------------------------------------

// The menu on the panel's rate: one of its rates, or "Other" with the rate
// typed there shown after it.
void showRate(void)
{
    double fs = panelRate(panelState());
    for (int i = 0; i < kRateCount; i++)
        if (kRates[i] == fs) {
            rateChoice->value(i);
            rateChoice->replace(kRateCount, "Other...");
            return;
        }
    char label[40];
    snprintf(label, sizeof label, "%.9g", fs);
    rateChoice->replace(kRateCount, label);
    rateChoice->value(kRateCount);
}

void showRateOf(const StateNews &news)
{
    if (news.changed & CHANGED_RATE)
        showRate();
}

// The whole panel at another rate, one step of the history: the design
// made again there, or a section by hand kept in Hz.
static void changeRate(double fs)
{
    const PanelState &now = panelState();
    if (fs == panelRate(now))
        return;
    char why[300], text[400];
    PanelState next;
    int designed = now.designed;
    double from = panelRate(now);
    if (!stateAtRate(now, fs, &next, why, sizeof why)) {
        snprintf(text, sizeof text, "Not at %g Hz: %s; the rate stays %g Hz.", fs, why, from);
        panelTell(text, 1);
        showRate();
        return;
    }
    if (panelChange(rateChange(next)) & CHANGE_REFUSED) {
        snprintf(text, sizeof text, "Not at %g Hz: the section would lie outside the controls' range.", fs);
        panelTell(text, 1);
        showRate();
        return;
    }
    if (designed)
        snprintf(text, sizeof text, "At %g Hz: the %s made again at %g Hz, its frequencies as they were in Hz.", fs,
                 designTypeName(next.design.type), next.design.f0);
    else
        snprintf(text, sizeof text, "At %g Hz: the poles and zeros kept in Hz, as they were at %g Hz.", fs, from);
    panelTell(text, 0);
}

static void rateCb(Fl_Widget *w, void *)
{
    int item = ((Fl_Choice *)w)->value();
    if (item >= 0 && item < kRateCount) {
        changeRate(kRates[item]);
        return;
    }
    char now[40];
    snprintf(now, sizeof now, "%.9g", panelRate(panelState()));
    const char *typed = fl_input("Sample rate in Hz, 1 to 384000:", now);
    double fs;
    if (typed && readTypedValue(typed, kLowestRate, kHighestRate, &fs) == TYPED_OK) {
        changeRate(fs);
        return;
    }
    if (typed) {
        char text[160];
        snprintf(text, sizeof text, "Rate \"%.40s\": the rate must be a number %s; nothing changed.", typed,
                 rateRangeText());
        panelTell(text, 1);
    }
    showRate();
}

// ---- the row ----------------------------------------------------------------

// An input of the row: Return in it applies the design.
static Fl_Input *designInput(int x, int w, const char *label, const char *text, const char *tip)
{
    Fl_Input *in = new Fl_Input(x, kDesignRowY, w, kRowH, label);
    in->align(FL_ALIGN_TOP_LEFT);
    in->value(text);
    in->tooltip(tip);
    in->when(FL_WHEN_ENTER_KEY_ALWAYS);
    in->callback(applyCb);
    return in;
}

void buildDesignRow(void)
{
    Fl_Box *designFrame = new Fl_Box(10, kDesignFrameY, 682, kDesignFrameH);
    designFrame->box(FL_ENGRAVED_FRAME);
    designType = new Fl_Choice(kDesignTypeX, kDesignRowY, kDesignTypeW, kRowH, "Design");
    designType->align(FL_ALIGN_TOP_LEFT);
    for (int t = 0; t < DESIGN_TYPE_COUNT; t++)
        designType->add(designTypeName((DesignType)t));
    designType->value(0);
    designType->tooltip("The design, as polezo-design makes it");
    designType->callback(designTypeCb);
    designF0 = designInput(kDesignF0X, kDesignF0W, "f0 Hz", "1000",
                           "The design's frequency; for dcblock its corner. Return applies, Escape puts back");
    designWidthKind = new Fl_Choice(kDesignWidthKindX, kDesignRowY, kDesignWidthKindW, kRowH, "Width");
    designWidthKind->align(FL_ALIGN_TOP_LEFT);
    designWidthKind->add("Q");
    designWidthKind->add("BW Hz");
    designWidthKind->value(0);
    designWidthKind->tooltip("The width as a Q or as a bandwidth in Hz");
    designWidth = designInput(kDesignWidthX, kDesignWidthW, nullptr, kDefaultQText,
                              "Q or bandwidth; 0.7071 as first shown is 1/\xe2\x88\x9a" "2 exactly. Return "
                              "applies, Escape puts back");
    designGain = designInput(kDesignGainX, kDesignGainW, "Gain dB", "6",
                             "The gain of peak and the shelves, in dB. Return applies, Escape puts back");
    designSlope = designInput(kDesignSlopeX, kDesignSlopeW, "Slope", "1",
                              "The shelves' slope, above 0; 1 is the steepest without overshoot. Return "
                              "applies, Escape puts back");
    designPut = new Fl_Choice(kDesignPutX, kDesignRowY, kDesignPutW, kRowH, "Put");
    designPut->align(FL_ALIGN_TOP_LEFT);
    designPut->add("selected");
    designPut->add("all");
    designPut->add("add band");
    designPut->value(PUT_SELECTED);
    designPut->tooltip("Where Apply puts the design: in place of the selected section, in place of all of them, "
                       "or added after the selected one as a band of an equalizer");
    designMatched = new Fl_Check_Button(kMatchedX, kMatchedY, kMatchedW, kMatchedH, "Matched");
    designMatched->callback(applyCb);
    rateChoice = new Fl_Choice(kRateX, kDesignRowY, kRateW, kRowH, "Rate Hz");
    rateChoice->align(FL_ALIGN_TOP_LEFT);
    for (double fs : kRates) {
        char label[16];
        snprintf(label, sizeof label, "%.0f", fs);
        rateChoice->add(label);
    }
    rateChoice->add("Other...");
    rateChoice->tooltip("The sample rate the panel works at: designs, the controls, the plot and Listen in Hz at "
                        "it. A change keeps the frequencies in Hz; Other types a rate up to 384000 Hz");
    rateChoice->callback(rateCb);
    showRate();
    Fl_Button *apply = new Fl_Button(kApplyX, kDesignRowY, kApplyW, kRowH, "Apply");
    apply->tooltip("Puts the design's line into the controls and its gain into the gain (Return in a field, "
                   "or when focused)");
    apply->callback(applyCb);
    showDesignFields();
    keepApplied();
}

// ---- the panel's file -------------------------------------------------------

void designFieldsOf(DesignFields *d)
{
    memset(d, 0, sizeof *d);
    snprintf(d->type, sizeof d->type, "%s", designTypeName((DesignType)designType->value()));
    d->widthIsBandwidth = designWidthKind->value() == 1;
    d->matched = designMatched->value();
    for (int i = 0; i < DESIGN_FIELD_COUNT; i++)
        snprintf(d->text[i], sizeof d->text[i], "%s", designFields()[i]->value());
}

void showDesignFieldsFrom(const DesignFields &d)
{
    DesignType type;
    if (designTypeFromName(d.type, &type))
        designType->value(type);
    designWidthKind->value(d.widthIsBandwidth ? 1 : 0);
    designMatched->value(d.matched ? 1 : 0);
    for (int i = 0; i < DESIGN_FIELD_COUNT; i++)
        designFields()[i]->value(d.text[i]);
    showDesignFields();
    keepApplied();
}
