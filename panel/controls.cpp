// The four controls and the fixed zeros: sliders on the scales of
// scales.cpp, fields that take a typed value, the word beside each, and
// the change each one makes of the panel state. FLTK thread only.
#include "controls.h"

#include "constants.h"
#include "panel_args.h"
#include "panel_colors.h"
#include "panel_layout.h"
#include "panel_state.h"
#include "panel_text.h"
#include "rate.h"
#include "scales.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Input.H>

#include <cstdint>
#include <cstdio>
#include <cstring>

// ---- constants --------------------------------------------------------------

static const char *const kControlNames[CONTROL_COUNT] = {"Pole frequency", "Pole radius", "Zero frequency",
                                                          "Zero radius"};
static const char *const kControlUnits[CONTROL_COUNT] = {"Hz", "", "Hz", ""};
static const char kFreqSliderTip[] = "On a log scale up to half the rate (type 0 in the field). Drag, or Left, "
                                     "Right, Up and Down a step";
static const char kRadiusSliderTip[] = "Fine near 1, which is a detent of its own, on to 1.1 (type more in the "
                                       "field). Drag, or Left, Right, Up and Down a step";
static const char kFieldTip[] = "Type a value; Return sends it, Escape puts back what was sent. Up and Down a step";


// ---- state ------------------------------------------------------------------
// All on the FLTK thread. What the panel holds of the filter is in
// panel_state.cpp; these are the controls.

static Fl_Hor_Nice_Slider *sliders[CONTROL_COUNT];
static Fl_Input *fields[CONTROL_COUNT];
static Fl_Box *words[CONTROL_COUNT];         // the unit, "beyond", or why a typed value was refused
static Fl_Check_Button *fixedZeros;

// ---- the state and the widgets ---------------------------------------------

static void setWord(int control, const char *word, int refused)
{
    words[control]->copy_label(word);
    words[control]->labelcolor(refused ? kAlarmColor : FL_FOREGROUND_COLOR);
    words[control]->labelfont(refused ? FL_HELVETICA_BOLD : FL_HELVETICA);
    words[control]->redraw();
}

// The controls show the panel state; the slider of `dragged` (a control,
// or -1) is left as the mouse put it. A radius past the slider's end
// leaves the knob there, and the word says so.
static void showControlsBut(int dragged)
{
    const PanelState &s = panelState();
    int fixed = sectionHasFixedZeros(s.section);
    for (int i = 0; i < CONTROL_COUNT; i++) {
        double v = controlValue(s, i);
        // The sliders' scale is the line's, 1 Hz to 22050 Hz at 44100 Hz: at
        // any rate it runs to half the rate.
        if (i != dragged)
            sliders[i]->value(isFrequencyControl(i) ? positionFromFreq(lineHz(v, panelRate(s))) : positionFromRadius(v));
        char text[32];
        formatField((float)v, text, sizeof text);
        fields[i]->value(text);
        fields[i]->position(0);  // the sign and the leading digits in view, however long
        // As floats: the slider's own end, 1.1, is on the slider.
        setWord(i, !isFrequencyControl(i) && (float)v > (float)kRadiusMax ? "beyond" : kControlUnits[i], 0);
    }
    fixedZeros->value(fixed);
    for (int i = CONTROL_ZERO_HZ; i <= CONTROL_ZERO_RADIUS; i++) {
        if (fixed) {
            sliders[i]->deactivate();
            fields[i]->deactivate();
        } else {
            sliders[i]->activate();
            fields[i]->activate();
        }
    }
}

static int draggedControl(const Change &c)
{
    return c.kind == CHANGE_VALUE && c.step == STEP_DRAG ? c.control : -1;
}

void showControls(void)
{
    showControlsBut(-1);
}

void showControlsOf(const StateNews &news)
{
    showControlsBut(draggedControl(*news.change));
}

// ---- callbacks --------------------------------------------------------------

static void sliderCb(Fl_Widget *w, void *data)
{
    int control = (int)(intptr_t)data;
    double p = ((Fl_Slider *)w)->value();
    double fs = panelRate(panelState());
    double v = isFrequencyControl(control) ? tidyFreq(hzAtRate(freqFromPosition(p), fs)) : tidyRadius(radiusFromPosition(p));
    int mouse = Fl::event() == FL_PUSH || Fl::event() == FL_DRAG || Fl::event() == FL_RELEASE;
    panelChange(valueChange(control, v, mouse ? STEP_DRAG : STEP_NUDGE, pressCount()));
}

// One slider step up or down for a control, from its slider or its field.
static void nudge(int control, int direction)
{
    Fl_Slider *slider = sliders[control];
    if (!slider->active_r())
        return;
    double p = slider->value() + direction * kSliderStep;
    slider->value(p < 0 ? 0 : p > 1 ? 1 : p);
    sliderCb(slider, (void *)(intptr_t)control);
}

static void fieldCb(Fl_Widget *w, void *data)
{
    int control = (int)(intptr_t)data;
    Fl_Input *in = (Fl_Input *)w;
    // FLTK also calls back when an edited field loses focus, among others
    // to a window closing or to the fixed zeros greying it out.
    if (panelClosing() || !w->active_r())
        return;
    double fs = panelRate(panelState());
    double hi = isFrequencyControl(control) ? fs / 2 : kRadiusTypedMax;
    double v;
    TypedValue t = readTypedValue(in->value(), 0, hi, &v);
    // Return selects the text; left so, Ctrl+C would copy it, not the line.
    in->position(in->size());
    if (t != TYPED_OK) {
        // Refused where it was typed; the viewer hears nothing of it.
        setWord(control, typedValueWord(t), 1);
        char range[32], now[32], text[256];
        controlRange(isFrequencyControl(control), range, sizeof range, fs);
        formatField((float)controlValue(panelState(), control), now, sizeof now);
        snprintf(text, sizeof text, t == TYPED_OUT_OF_RANGE ? "%s \"%.40s\": %s: %s; nothing changed (Escape puts back %s)."
                                                            : "%s \"%.40s\": %s (%s); nothing changed (Escape puts back %s).",
                 kControlNames[control], in->value(), typedValueWord(t), range, now);
        panelTell(text, 1);
        return;
    }
    panelChange(valueChange(control, v, STEP_OWN));
}

static void fixedZerosCb(Fl_Widget *w, void *)
{
    panelChange(fixedZerosChange(((Fl_Check_Button *)w)->value()));
}

// ---- keys -------------------------------------------------------------------

// Escape in a control's field that holds something other than what it
// sent puts that back.
int revertControlField(Fl_Widget *focus)
{
    for (int i = 0; i < CONTROL_COUNT; i++) {
        if (focus != fields[i])
            continue;
        char text[32];
        formatField((float)controlValue(panelState(), i), text, sizeof text);
        if (!strcmp(text, fields[i]->value()) && words[i]->labelcolor() != kAlarmColor)
            return 0;
        showControlsBut(-1);
        return 1;
    }
    return 0;
}

int nudgeFocusedControl(Fl_Widget *focus, int direction)
{
    for (int i = 0; i < CONTROL_COUNT; i++)
        if (focus == sliders[i] || focus == fields[i]) {
            nudge(i, direction);
            return 1;
        }
    return 0;
}

// FLTK holds back pointer motion until its queue is empty, so a release
// read with the last motions would leave the knob short of the pointer:
// the slider sees the release's place as a drag first.
void releaseSliderDrag(void)
{
    for (Fl_Slider *slider : sliders)
        if (Fl::pushed() == slider)
            slider->handle(FL_DRAG);
}

// ---- the window -------------------------------------------------------------

void buildControls(void)
{
    for (int i = 0; i < CONTROL_COUNT; i++) {
        int y = controlRowY(i);
        sliders[i] = new Fl_Hor_Nice_Slider(kSliderX, y, kSliderW, kRowH, kControlNames[i]);
        sliders[i]->align(FL_ALIGN_LEFT);
        sliders[i]->bounds(0, 1);
        sliders[i]->step(kSliderStep);
        sliders[i]->tooltip(isFrequencyControl(i) ? kFreqSliderTip : kRadiusSliderTip);
        sliders[i]->callback(sliderCb, (void *)(intptr_t)i);
        fields[i] = new Fl_Input(kFieldX, y, kFieldW, kRowH);
        fields[i]->when(FL_WHEN_ENTER_KEY_ALWAYS | FL_WHEN_RELEASE);
        fields[i]->tooltip(kFieldTip);
        fields[i]->callback(fieldCb, (void *)(intptr_t)i);
        words[i] = new Fl_Box(FL_FLAT_BOX, kWordX, y, kWordW, kRowH, nullptr);
        words[i]->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }

    fixedZeros = new Fl_Check_Button(kFixedZerosX, kFixedZerosY, 320, kRowH,
                                     "Fixed zeros at z = \xc2\xb1" "1 (sends -1 -1)");
    fixedZeros->tooltip("Zeros at z = 1 and z = -1 in place of the zero controls, which keep their values "
                        "(Space or Return)");
    fixedZeros->callback(fixedZerosCb);
}
