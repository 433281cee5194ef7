// polezo-panel: one window of controls that drives a Polezo viewer.
//
// The panel starts Polezo as its child (or, with --print, writes to its own
// standard output) and sends one parameter line per change of a control.
// Everything runs on FLTK's one thread. A callback reads its widget and
// gives the panel state (panel_state.h) one Change; the state's listeners,
// registered in main, then do the rest: sendLineOf() (message_row.cpp)
// hands the line to viewer_link.cpp, which writes what the pipe takes and
// keeps the rest folded into the newest line, and the controls, the
// readouts and the response plot are redone from the same state. FLTK waits on the X
// connection, the self-pipe of the signals and, only while the viewer lags
// behind, the pipe to it: no timers, no polling.
//
// Start reading main(): the window is built by a few builders in the order
// its parts stand on the screen (panel_window.h), each widget followed by
// its callback.
#include "listen_controls.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "panel_state.h"
#include "panel_text.h"
#include "panel_window.h"
#include "scales.h"
#include "self_path.h"
#include "viewer_link.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Input.H>
#include <FL/x.H>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <err.h>

// ---- constants --------------------------------------------------------------

static const char *const kControlNames[CONTROL_COUNT] = {"Pole frequency", "Pole radius", "Zero frequency",
                                                          "Zero radius"};
static const char *const kControlUnits[CONTROL_COUNT] = {"Hz", "", "Hz", ""};
static const char kFreqSliderTip[] = "1 Hz to 22050 Hz on a log scale (type 0 in the field). Drag, or Left, "
                                     "Right, Up and Down a step";
static const char kRadiusSliderTip[] = "Fine near 1, which is a detent of its own, on to 1.1 (type more in the "
                                       "field). Drag, or Left, Right, Up and Down a step";
static const char kFieldTip[] = "Type a value; Return sends it, Escape puts back what was sent. Up and Down a step";

// One slider step per pixel of travel, which is also what an arrow key
// nudges: 2.5 % of a frequency, a fortieth of a radius decade near 1.
static const double kSliderStep = 1.0 / 400;

static const Fl_Color kRefusedColor = fl_rgb_color(190, 0, 0);

// ---- state ------------------------------------------------------------------
// All on the FLTK thread. What the panel holds of the filter is in
// panel_state.cpp; these are the window and its controls.

static PanelArgs args;                       // the command line
static char viewerPath[PATH_MAX];            // what runs as the viewer
static Fl_Double_Window *window;
static Fl_Hor_Nice_Slider *sliders[CONTROL_COUNT];
static Fl_Input *fields[CONTROL_COUNT];
static Fl_Box *words[CONTROL_COUNT];         // the unit, "beyond", or why a typed value was refused
static Fl_Check_Button *fixedZeros;
static long gesture;                         // presses of a mouse button so far: one drag, one number
static int quitting;                         // the window is going: controls send nothing more

// ---- the state and the widgets ---------------------------------------------

static void setWord(int control, const char *word, int refused)
{
    words[control]->copy_label(word);
    words[control]->labelcolor(refused ? kRefusedColor : FL_FOREGROUND_COLOR);
    words[control]->labelfont(refused ? FL_HELVETICA_BOLD : FL_HELVETICA);
    words[control]->redraw();
}

// The controls show the panel state; the slider of `dragged` (a control,
// or -1) is left as the mouse put it. A radius past the slider's end
// leaves the knob there, and the word says so.
static void showControls(int dragged)
{
    const PanelState &s = panelState();
    int fixed = sectionHasFixedZeros(s.section);
    for (int i = 0; i < CONTROL_COUNT; i++) {
        double v = controlValue(s, i);
        if (i != dragged)
            sliders[i]->value(isFrequencyControl(i) ? positionFromFreq(v) : positionFromRadius(v));
        char text[32];
        formatField((float)v, text, sizeof text);
        fields[i]->value(text);
        setWord(i, !isFrequencyControl(i) && v > kRadiusMax ? "beyond" : kControlUnits[i], 0);
    }
    fixedZeros->value(fixed);
    for (int i = ZERO_HZ; i <= ZERO_RADIUS; i++) {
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

void showControlsOf(const StateNews &news)
{
    showControls(draggedControl(*news.change));
}

long pressCount(void)
{
    return gesture;
}

int changePanel(const Change &c)
{
    int changed = panelChange(c);
    if (!(changed & (CHANGED_SECTION | CHANGED_CONTROLS)))
        showControls(draggedControl(c));
    return changed;
}

// ---- leaving ----------------------------------------------------------------

void quitPanel(void)
{
    quitting = 1;
    // Gone from the screen at once; the viewer gets a bounded time to follow.
    window->hide();
    Fl::flush();
    listenClose();
    linkClose();
    exit(outputHasFailed() ? 1 : 0);
}

// ---- callbacks --------------------------------------------------------------

static void windowCb(Fl_Widget *, void *)
{
    // The close button, and Escape with no edit to put back.
    quitPanel();
}

static void sliderCb(Fl_Widget *w, void *data)
{
    int control = (int)(intptr_t)data;
    double p = ((Fl_Slider *)w)->value();
    double v = isFrequencyControl(control) ? tidyFreq(freqFromPosition(p)) : tidyRadius(radiusFromPosition(p));
    int mouse = Fl::event() == FL_PUSH || Fl::event() == FL_DRAG || Fl::event() == FL_RELEASE;
    changePanel(valueChange(control, (float)v, mouse ? STEP_DRAG : STEP_NUDGE, gesture));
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
    if (quitting || !w->active_r())
        return;
    double hi = isFrequencyControl(control) ? kNyquistHz : kRadiusTypedMax;
    double v;
    TypedValue t = readTypedValue(in->value(), 0, hi, &v);
    // Return selects the text; left so, Ctrl+C would copy it, not the line.
    in->position(in->size());
    if (t != TYPED_OK) {
        // Refused where it was typed; the viewer hears nothing of it.
        setWord(control, typedValueWord(t), 1);
        char range[32], now[32], text[256];
        controlRange(isFrequencyControl(control), range, sizeof range);
        formatField((float)controlValue(panelState(), control), now, sizeof now);
        snprintf(text, sizeof text, t == TYPED_OUT_OF_RANGE ? "%s \"%.40s\": %s: %s; nothing changed (Escape puts back %s)."
                                                            : "%s \"%.40s\": %s (%s); nothing changed (Escape puts back %s).",
                 kControlNames[control], in->value(), typedValueWord(t), range, now);
        say(text, 1);
        return;
    }
    changePanel(valueChange(control, (float)v, STEP_OWN));
}

static void fixedZerosCb(Fl_Widget *w, void *)
{
    changePanel(fixedZerosChange(((Fl_Check_Button *)w)->value()));
}

// ---- keys -------------------------------------------------------------------

// Escape in a control's field that holds something other than what it
// sent puts that back.
static int revertControlField(Fl_Widget *focus)
{
    for (int i = 0; i < CONTROL_COUNT; i++) {
        if (focus != fields[i])
            continue;
        char text[32];
        formatField((float)controlValue(panelState(), i), text, sizeof text);
        if (!strcmp(text, fields[i]->value()) && words[i]->labelcolor() != kRefusedColor)
            return 0;
        showControls(-1);
        return 1;
    }
    return 0;
}

static int isReturn(void)
{
    return Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
}

// Up and Down nudge the focused control, field or slider alike; FLTK would
// otherwise take them to move the focus. Escape puts back an unsent edit
// and only otherwise closes the window. Ctrl+C copies the line unless a
// field has text selected. Return presses a focused button as Space does.
// Each press of a mouse button begins a gesture of its own. Everything else
// goes on as usual.
static int dispatch(int event, Fl_Window *w)
{
    if (event == FL_PUSH)
        gesture++;
    // FLTK holds back pointer motion until its queue is empty, so a release
    // read with the last motions would leave the knob short of the pointer:
    // the slider sees the release's place as a drag first.
    if (event == FL_RELEASE)
        for (Fl_Slider *slider : sliders)
            if (Fl::pushed() == slider)
                slider->handle(FL_DRAG);
    if (event != FL_KEYBOARD)
        return Fl::handle_(event, w);
    Fl_Widget *focus = Fl::focus();
    Fl_Input *in = dynamic_cast<Fl_Input *>(focus);
    int plain = !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    if (Fl::event_key() == FL_Escape && plain &&
        (revertControlField(focus) || revertDesignField(focus) || revertGainField(focus))) {
        clearMessage();
        return 1;
    }
    if (Fl::event_state(FL_CTRL) && Fl::event_key() == 'c' && !(in && in->position() != in->mark())) {
        copyCb(nullptr, nullptr);
        return 1;
    }
    // The panel's undo, even in a field, whose own would undo its text alone.
    if (Fl::event_state(FL_CTRL) && (Fl::event_key() == 'z' || Fl::event_key() == 'y')) {
        if (Fl::event_key() == 'y' || Fl::event_state(FL_SHIFT))
            redoStep();
        else
            undoStep();
        return 1;
    }
    // Ahead of the fields too, which would take it as text.
    if (Fl::event_state(FL_CTRL) && Fl::event_key() == 'l') {
        listenToggle();
        return 1;
    }
    Fl_Button *button = dynamic_cast<Fl_Button *>(focus);
    if (button && isReturn() && plain) {
        if (button->type() == FL_TOGGLE_BUTTON)
            button->value(!button->value());
        button->do_callback();
        return 1;
    }
    int upDown = Fl::event_key() == FL_Up || Fl::event_key() == FL_Down;
    if (upDown && plain)
        for (int i = 0; i < CONTROL_COUNT; i++)
            if (focus == sliders[i] || focus == fields[i]) {
                nudge(i, Fl::event_key() == FL_Up ? 1 : -1);
                return 1;
            }
    return Fl::handle_(event, w);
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

// ---- main -------------------------------------------------------------------

static void fatal(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    // FLTK names the display it could not open, unless there was none to name.
    const char *display = getenv("DISPLAY");
    if (!strncmp(format, "Can't open display", 18) && !(display && *display))
        warnx("Can't open display: DISPLAY is not set");
    else
        vwarnx(format, ap);
    va_end(ap);
    // A viewer started before the display failed goes too.
    linkClose();
    exit(1);
}

// The usage or the version written out, or the failure said: the status.
static int finishOutput(void)
{
    if (fflush(stdout) == 0 && !ferror(stdout))
        return 0;
    warnx("cannot write to standard output: %s", strerror(errno));
    return 1;
}

int main(int argc, char **argv)
{
    switch (parsePanelArgs(argc, argv, &args)) {
    case ARGS_HELP:
        fputs(kPanelUsage, stdout);
        return finishOutput();
    case ARGS_VERSION:
        printf("polezo-panel %s\n", POLEZO_VERSION);
        return finishOutput();
    case ARGS_MISUSE:
        warnx("%s", args.error);
        fputs(kPanelUsage, stderr);
        return 2;
    case ARGS_RUN:
        break;
    }
    panelStateInit(args.start);

    // FLTK's fatal errors end the panel with status 1, in its name. The
    // display comes first, so that without one the viewer never starts and
    // one message says what went wrong.
    Fl::fatal = fatal;
    fl_open_display();
    // The viewer loads its GL while the panel builds and maps its window.
    if (args.print) {
        startLink(nullptr, nullptr);
    } else {
        char self[PATH_MAX];
        resolveViewer(args.viewer, selfExecutablePath(self, sizeof self) ? self : nullptr, viewerPath,
                      sizeof viewerPath);
        startLink(viewerPath, args.scale);
    }

    Fl::scheme("gtk+");
    FL_NORMAL_SIZE = 13;
    window = new Fl_Double_Window(kPanelX, kPanelY, kPanelW, kPanelH, "Polezo panel");
    window->callback(windowCb);
    buildControls();
    buildUndoButtons();
    buildDesignRow();
    buildMessageRow();
    buildReadouts();
    buildZPlane();
    Fl_Widget *plot = buildPlotRow();
    buildListenRow(panelState().section, args.listen, args.sound);
    window->end();
    // Wider or taller, the plot takes the room; never smaller than built.
    window->resizable(plot);
    window->size_range(kPanelW, kPanelH);

    // The viewer hears of a change first, then the window shows it.
    panelStateListen(sendLineOf);
    panelStateListen(showControlsOf);
    panelStateListen(showReadoutsOf);
    panelStateListen(clearStaleMessage);
    panelStateListen(showZPlaneOf);
    panelStateListen(recordStepOf);
    panelStateListen(listenHearOf);
    Fl::event_dispatch(dispatch);
    showControls(-1);
    showReadouts();
    showZPlane();
    showStartNews();
    window->show(1, argv);
    return Fl::run();
}
