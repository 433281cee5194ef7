// polezo-panel: one window of controls that drives a Polezo viewer.
//
// The panel starts Polezo as its child (or, with --print, writes to its own
// standard output) and sends one parameter line per change of a control.
// Everything runs on FLTK's one thread: a slider or a typed value changes
// `state`, sendState() hands the line to viewer_link.cpp, which writes what
// the pipe takes and keeps the rest folded into the newest line, then the
// readouts and the response plot are redone from the same state. FLTK waits
// on the X connection, the self-pipe of the signals and, only while the
// viewer lags behind, the pipe to it: no timers, no polling.
//
// Start reading main(): the widgets are built top to bottom as they appear
// on the screen, each followed by its callback.
#include "analysis.h"
#include "design.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "panel_text.h"
#include "response_plot.h"
#include "scales.h"
#include "section.h"
#include "self_path.h"
#include "viewer_link.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Input.H>

#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

// ---- constants --------------------------------------------------------------

enum { POLE_HZ, POLE_R, ZERO_HZ, ZERO_R, CONTROL_COUNT };

static const char *const kControlNames[CONTROL_COUNT] = {"Pole frequency", "Pole radius", "Zero frequency",
                                                          "Zero radius"};
static const char *const kControlUnits[CONTROL_COUNT] = {"Hz", "", "Hz", ""};

// One slider step per pixel of travel, which is also what an arrow key
// nudges: 2.5 % of a frequency, a fortieth of a radius decade near 1.
static const double kSliderStep = 1.0 / 400;

static const Fl_Color kRefusedColor = fl_rgb_color(190, 0, 0);
static const Fl_Color kStableColor = fl_rgb_color(0, 110, 40);

// ---- state ------------------------------------------------------------------
// All on the FLTK thread.

static PanelArgs args;                       // the command line
static char viewerPath[PATH_MAX];            // what runs as the viewer
static Section state;                        // what the viewer was last sent
static Section zerosBeforeFixed;             // the zero controls, kept while the fixed zeros are on
static Fl_Double_Window *window;
static Fl_Hor_Nice_Slider *sliders[CONTROL_COUNT];
static Fl_Input *fields[CONTROL_COUNT];
static Fl_Box *words[CONTROL_COUNT];         // the unit, or why a typed value was refused
static Fl_Check_Button *fixedZeros;
static Fl_Choice *designType;
static Fl_Input *designF0, *designWidth, *designGain, *designSlope;
static Fl_Choice *designWidthKind;           // Q or bandwidth
static Fl_Box *message;                      // what the panel has to say
static Fl_Button *restart;                   // shown while there is no viewer
static Fl_Box *coefficientsBox, *transferBox, *stabilityBox, *responseBox;
static ResponsePlot *plot;
static Fl_Check_Button *logAxis, *phase;
static int quitting;                         // the window is going: controls send nothing more
static char startNews[PATH_MAX + 64];        // what went wrong with the viewer before the window was built

// ---- the state and the widgets ---------------------------------------------

static float *stateValue(Section *s, int control)
{
    switch (control) {
    case POLE_HZ:
        return &s->poleHz;
    case POLE_R:
        return &s->poleRadius;
    case ZERO_HZ:
        return &s->zeroHz;
    default:
        return &s->zeroRadius;
    }
}

static int isFrequency(int control)
{
    return control == POLE_HZ || control == ZERO_HZ;
}

static void say(const char *text, int bad)
{
    message->copy_label(text);
    message->labelcolor(bad ? kRefusedColor : FL_FOREGROUND_COLOR);
    message->redraw();
}

static void setWord(int control, const char *word, int refused)
{
    words[control]->copy_label(word);
    words[control]->labelcolor(refused ? kRefusedColor : FL_FOREGROUND_COLOR);
    words[control]->labelfont(refused ? FL_HELVETICA_BOLD : FL_HELVETICA);
    words[control]->redraw();
}

// The controls show `state`; `except` is the slider being dragged, left as
// the mouse put it.
static void showControls(Fl_Widget *except)
{
    Section shown = state;
    int fixed = sectionHasFixedZeros(state);
    if (fixed) {
        shown.zeroHz = zerosBeforeFixed.zeroHz;
        shown.zeroRadius = zerosBeforeFixed.zeroRadius;
    }
    for (int i = 0; i < CONTROL_COUNT; i++) {
        float v = *stateValue(&shown, i);
        if (sliders[i] != except)
            sliders[i]->value(isFrequency(i) ? positionFromFreq(v) : positionFromRadius(v));
        char text[32];
        formatField(v, text, sizeof text);
        fields[i]->value(text);
        setWord(i, kControlUnits[i], 0);
    }
    fixedZeros->value(fixed);
    for (int i = ZERO_HZ; i <= ZERO_R; i++) {
        if (fixed) {
            sliders[i]->deactivate();
            fields[i]->deactivate();
        } else {
            sliders[i]->activate();
            fields[i]->activate();
        }
    }
}

static void showReadouts(void)
{
    Readouts r = makeReadouts(state);
    coefficientsBox->copy_label(r.coefficients);
    transferBox->copy_label(r.transfer);
    stabilityBox->copy_label(r.stability);
    if (r.state == STABLE) {
        stabilityBox->color(FL_BACKGROUND_COLOR);
        stabilityBox->labelcolor(kStableColor);
    } else {
        stabilityBox->color(kRefusedColor);
        stabilityBox->labelcolor(FL_WHITE);
    }
    responseBox->copy_label(r.response);
    // Flat boxes: each repaints its own background under the new text.
    coefficientsBox->redraw();
    transferBox->redraw();
    stabilityBox->redraw();
    responseBox->redraw();
    plotSetSection(state);
    plot->redraw();
}

static void sendState(void)
{
    char line[128];
    int n = formatSectionLine(state, line, sizeof line);
    if (n > 0 && n < (int)sizeof line)
        linkSend(line, n);
}

// A new state from a control, a design or the toggle; the viewer hears of
// it only if something changed.
static void setState(Section s, Fl_Widget *source)
{
    int changed = memcmp(&s, &state, sizeof s) != 0;
    state = s;
    if (changed)
        sendState();
    showControls(source);
    if (changed)
        showReadouts();
}

// ---- leaving ----------------------------------------------------------------

[[noreturn]] static void quitPanel(void)
{
    quitting = 1;
    // Gone from the screen at once; the viewer gets a bounded time to follow.
    window->hide();
    Fl::flush();
    linkClose();
    exit(0);
}

static void describeEnd(int status, char *buf, size_t size)
{
    if (status == -1)
        snprintf(buf, size, "The viewer has gone.");
    else if (WIFEXITED(status))
        snprintf(buf, size, "The viewer has ended (exit status %d).", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        snprintf(buf, size, "The viewer was ended by signal %d.", WTERMSIG(status));
    else
        snprintf(buf, size, "The viewer has ended.");
}

static void linkEvent(LinkEvent event, int status)
{
    char text[160] = "";
    switch (event) {
    case LINK_QUIT_SIGNAL:
        quitPanel();
    case LINK_VIEWER_ENDED:
        describeEnd(status, text, sizeof text);
        break;
    case LINK_OUTPUT_CLOSED:
        snprintf(text, sizeof text, "Nothing reads the panel's output any more.");
        break;
    }
    // The first line goes out before the window is built; a broken pipe then
    // is told once the window is there.
    if (!message) {
        snprintf(startNews, sizeof startNews, "%s", text);
        return;
    }
    say(text, 1);
    if (event == LINK_VIEWER_ENDED)
        restart->show();
}

static int startViewer(void)
{
    char error[PATH_MAX + 64];
    if (!linkStartViewer(viewerPath, args.scale, error, sizeof error)) {
        say(error, 1);
        restart->show();
        return 0;
    }
    sendState();
    restart->hide();
    return 1;
}

// ---- callbacks --------------------------------------------------------------

static void windowCb(Fl_Widget *, void *)
{
    // The close button and Escape both come here.
    quitPanel();
}

static void sliderCb(Fl_Widget *w, void *data)
{
    int control = (int)(intptr_t)data;
    double p = ((Fl_Slider *)w)->value();
    Section s = state;
    *stateValue(&s, control) =
        (float)(isFrequency(control) ? tidyFreq(freqFromPosition(p)) : tidyRadius(radiusFromPosition(p)));
    setState(s, w);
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

static void copyCb(Fl_Widget *, void *);

// Up and Down nudge the focused control, field or slider alike; FLTK would
// otherwise take them to move the focus. Ctrl+C copies the line even from a
// field, where FLTK would copy the field's selected text (Enter selects it).
// Everything else goes on as usual.
static int dispatch(int event, Fl_Window *w)
{
    if (event == FL_KEYBOARD && Fl::event_state(FL_CTRL) && Fl::event_key() == 'c') {
        copyCb(nullptr, nullptr);
        return 1;
    }
    int upDown = Fl::event_key() == FL_Up || Fl::event_key() == FL_Down;
    if (event == FL_KEYBOARD && upDown && !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT))
        for (int i = 0; i < CONTROL_COUNT; i++)
            if (Fl::focus() == sliders[i] || Fl::focus() == fields[i]) {
                nudge(i, Fl::event_key() == FL_Up ? 1 : -1);
                return 1;
            }
    return Fl::handle_(event, w);
}

static void fieldCb(Fl_Widget *w, void *data)
{
    int control = (int)(intptr_t)data;
    // FLTK also calls back when an edited field loses focus, among others
    // to a window closing or to the fixed zeros greying it out.
    if (quitting || !w->active_r())
        return;
    double hi = isFrequency(control) ? kNyquistHz : kRadiusMax;
    double v;
    TypedValue t = readTypedValue(((Fl_Input *)w)->value(), 0, hi, &v);
    if (t != TYPED_OK) {
        // Refused where it was typed; the viewer hears nothing of it.
        setWord(control, typedValueWord(t), 1);
        return;
    }
    Section s = state;
    *stateValue(&s, control) = (float)v;
    setState(s, nullptr);
}

static void fixedZerosCb(Fl_Widget *w, void *)
{
    Section s = state;
    if (((Fl_Check_Button *)w)->value()) {
        zerosBeforeFixed = state;
        s.zeroHz = -1;
        s.zeroRadius = -1;
    } else {
        s.zeroHz = zerosBeforeFixed.zeroHz;
        s.zeroRadius = zerosBeforeFixed.zeroRadius;
    }
    setState(s, nullptr);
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
    if (!sectionInRange(d.line)) {
        say("The design lies outside the controls' range; nothing changed.", 1);
        return;
    }
    if (sectionHasFixedZeros(d.line) && !sectionHasFixedZeros(state))
        zerosBeforeFixed = state;
    if (!sectionHasFixedZeros(d.line))
        zerosBeforeFixed = d.line;
    setState(d.line, nullptr);
    char line[128];
    formatSectionLine(d.line, line, sizeof line);
    line[strcspn(line, "\n")] = 0;
    snprintf(text, sizeof text, "%s at %g Hz: %s", designTypeName(type), f0, line);
    say(text, 0);
}

static void restartCb(Fl_Widget *, void *)
{
    if (startViewer())
        say("The viewer is running again.", 0);
}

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

static void copyCb(Fl_Widget *, void *)
{
    char text[512];
    int n = copyText(state, text, sizeof text);
    Fl::copy(text, n, 1);
    say("Copied the line and b, a to the clipboard.", 0);
}

// ---- main -------------------------------------------------------------------

static void fatal(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fputs("polezo-panel: ", stderr);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    // A viewer started before the display failed goes too.
    linkClose();
    exit(1);
}

static Fl_Box *readoutLine(int y, int w, int h)
{
    Fl_Box *b = new Fl_Box(FL_FLAT_BOX, 10, y, w, h, nullptr);
    b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    b->labelfont(FL_COURIER);
    b->labelsize(13);
    return b;
}

int main(int argc, char **argv)
{
    switch (parsePanelArgs(argc, argv, &args)) {
    case ARGS_HELP:
        fputs(kPanelUsage, stdout);
        return 0;
    case ARGS_VERSION:
        printf("polezo-panel %s\n", POLEZO_VERSION);
        return 0;
    case ARGS_MISUSE:
        fprintf(stderr, "polezo-panel: %s\n%s", args.error, kPanelUsage);
        return 2;
    case ARGS_RUN:
        break;
    }
    state = args.start;
    zerosBeforeFixed = sectionHasFixedZeros(state) ? kStartSection : state;

    // FLTK's fatal errors (no display) end the panel with status 1, in its name.
    Fl::fatal = fatal;
    linkInit(linkEvent);
    // The viewer loads its GL while the panel builds and maps its window.
    if (args.print) {
        linkUseStdout();
        sendState();
    } else {
        char self[PATH_MAX];
        resolveViewer(args.viewer, selfExecutablePath(self, sizeof self) ? self : nullptr, viewerPath,
                      sizeof viewerPath);
        if (linkStartViewer(viewerPath, args.scale, startNews, sizeof startNews))
            sendState();
    }

    Fl::scheme("gtk+");
    FL_NORMAL_SIZE = 13;
    window = new Fl_Double_Window(kPanelX, kPanelY, kPanelW, kPanelH, "Polezo panel");
    window->callback(windowCb);

    for (int i = 0; i < CONTROL_COUNT; i++) {
        int y = controlRowY(i);
        sliders[i] = new Fl_Hor_Nice_Slider(kSliderX, y, kSliderW, kRowH, kControlNames[i]);
        sliders[i]->align(FL_ALIGN_LEFT);
        sliders[i]->bounds(0, 1);
        sliders[i]->step(kSliderStep);
        sliders[i]->callback(sliderCb, (void *)(intptr_t)i);
        fields[i] = new Fl_Input(kFieldX, y, kFieldW, kRowH);
        fields[i]->when(FL_WHEN_ENTER_KEY_ALWAYS | FL_WHEN_RELEASE);
        fields[i]->callback(fieldCb, (void *)(intptr_t)i);
        words[i] = new Fl_Box(FL_FLAT_BOX, kWordX, y, kWordW, kRowH, nullptr);
        words[i]->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }

    fixedZeros = new Fl_Check_Button(kFixedZerosX, kFixedZerosY, 320, kRowH,
                                     "Fixed zeros at z = \xc2\xb1" "1 (sends -1 -1)");
    fixedZeros->callback(fixedZerosCb);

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

    message = new Fl_Box(FL_FLAT_BOX, kMessageX, kMessageY, kMessageW, kRowH, nullptr);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    restart = new Fl_Button(kRestartX, kMessageY, kRestartW, kRowH, "Start it again");
    restart->callback(restartCb);
    restart->hide();

    coefficientsBox = readoutLine(kReadoutY, 500, 20);
    stabilityBox = new Fl_Box(kStabilityX, kReadoutY, kStabilityW, 22);
    stabilityBox->box(FL_FLAT_BOX);
    stabilityBox->labelfont(FL_HELVETICA_BOLD);
    transferBox = readoutLine(kReadoutY + 21, 682, 20);
    responseBox = new Fl_Box(FL_FLAT_BOX, 10, kReadoutY + 42, 682, 22, nullptr);
    responseBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    plot = new ResponsePlot(kPlotX, kPlotY, kPlotW, kPlotH);

    logAxis = new Fl_Check_Button(10, kBottomRowY, 160, kRowH, "Log frequency axis");
    logAxis->value(1);
    logAxis->callback(logAxisCb);
    phase = new Fl_Check_Button(180, kBottomRowY, 100, kRowH, "Phase");
    phase->callback(phaseCb);
    Fl_Button *copy = new Fl_Button(kCopyX, kBottomRowY, kCopyW, kRowH, "Copy");
    copy->tooltip("Copies the line and b, a (Ctrl+C)");
    copy->callback(copyCb);

    window->end();

    Fl::event_dispatch(dispatch);
    showControls(nullptr);
    showReadouts();
    if (startNews[0]) {
        say(startNews, 1);
        if (!args.print)
            restart->show();
    }
    window->show(1, argv);
    return Fl::run();
}
