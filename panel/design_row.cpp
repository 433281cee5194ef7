// The design row: a type, f0 and what the type takes, and Apply, which puts
// the design's section into the panel state or says why it cannot.
#include "design.h"
#include "panel_layout.h"
#include "panel_text.h"
#include "panel_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

#include <cmath>
#include <cstdio>
#include <cstring>

// ---- state ------------------------------------------------------------------

static Fl_Choice *designType;
static Fl_Input *designF0, *designWidth, *designGain, *designSlope;
static Fl_Choice *designWidthKind;  // Q or bandwidth

// ---- callbacks --------------------------------------------------------------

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
    say(text, 1);
    return 0;
}

static void applyCb(Fl_Widget *, void *)
{
    DesignType type = (DesignType)designType->value();
    double f0;
    if (!designNumber(designF0, "f0", &f0))
        return;
    DesignRequest request = defaultDesignRequest(type, f0);
    if (designTakesWidth(type)) {
        request.width = designWidthKind->value() == 0 ? WIDTH_Q : WIDTH_BANDWIDTH_HZ;
        if (!designNumber(designWidth, request.width == WIDTH_Q ? "Q" : "bandwidth", &request.widthValue))
            return;
    }
    if (designTakesGain(type) && !designNumber(designGain, "gain", &request.gainDb))
        return;
    if (designTakesSlope(type) && !designNumber(designSlope, "slope", &request.slope))
        return;
    Design d = makeDesign(request);
    char text[400];
    if (!d.ok) {
        snprintf(text, sizeof text, "%s", d.reason);
        say(text, 1);
        return;
    }
    if (changePanel(designChange(d.line, 20 * log10(fabs(d.gain)))) & CHANGE_REFUSED) {
        say("The design lies outside the controls' range; nothing changed.", 1);
        return;
    }
    char line[128];
    formatSectionLine(d.line, line, sizeof line);
    line[strcspn(line, "\n")] = 0;
    snprintf(text, sizeof text, "%s at %g Hz: %s", designTypeName(type), f0, line);
    say(text, 0);
}

// ---- the row ----------------------------------------------------------------

void buildDesignRow(void)
{
    Fl_Box *designFrame = new Fl_Box(10, kDesignFrameY, 682, 66);
    designFrame->box(FL_ENGRAVED_FRAME);
    designType = new Fl_Choice(kDesignTypeX, kDesignRowY, kDesignTypeW, kRowH, "Design");
    designType->align(FL_ALIGN_TOP_LEFT);
    for (int t = 0; t < DESIGN_TYPE_COUNT; t++)
        designType->add(designTypeName((DesignType)t));
    designType->value(0);
    designType->callback(designTypeCb);
    designF0 = new Fl_Input(kDesignF0X, kDesignRowY, kDesignF0W, kRowH, "f0 Hz");
    designF0->align(FL_ALIGN_TOP_LEFT);
    designF0->value("1000");
    designWidthKind = new Fl_Choice(kDesignWidthKindX, kDesignRowY, kDesignWidthKindW, kRowH, "Width");
    designWidthKind->align(FL_ALIGN_TOP_LEFT);
    designWidthKind->add("Q");
    designWidthKind->add("BW Hz");
    designWidthKind->value(0);
    designWidth = new Fl_Input(kDesignWidthX, kDesignRowY, kDesignWidthW, kRowH);
    designWidth->value("0.7071");
    designGain = new Fl_Input(kDesignGainX, kDesignRowY, kDesignGainW, kRowH, "Gain dB");
    designGain->align(FL_ALIGN_TOP_LEFT);
    designGain->value("6");
    designSlope = new Fl_Input(kDesignSlopeX, kDesignRowY, kDesignSlopeW, kRowH, "Slope");
    designSlope->align(FL_ALIGN_TOP_LEFT);
    designSlope->value("1");
    Fl_Button *apply = new Fl_Button(kApplyX, kDesignRowY, kApplyW, kRowH, "Apply");
    apply->callback(applyCb);
    showDesignFields();
}
