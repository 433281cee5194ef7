// polezo-panel: one window of controls that drives a Polezo viewer.
//
// The panel starts Polezo as its child (or, with --print, writes to its own
// standard output) and sends one parameter line per change of a control.
// Everything runs on FLTK's one thread. A callback reads its widget and
// gives the panel state (panel_state.h) one Change; the state's listeners,
// registered in main, then do the rest: sendLineOf() hands the line to
// viewer_link.cpp, which writes what the pipe takes and keeps the rest
// folded into the newest line, and the controls, the readouts and the
// response plot are redone from the same state. FLTK waits on the X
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
#include "section.h"
#include "self_path.h"
#include "viewer_link.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Input.H>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <err.h>
#include <sys/wait.h>

// ---- constants --------------------------------------------------------------

static const char *const kControlNames[CONTROL_COUNT] = {"Pole frequency", "Pole radius", "Zero frequency",
                                                          "Zero radius"};
static const char *const kControlUnits[CONTROL_COUNT] = {"Hz", "", "Hz", ""};

// One slider step per pixel of travel, which is also what an arrow key
// nudges: 2.5 % of a frequency, a fortieth of a radius decade near 1.
static const double kSliderStep = 1.0 / 400;

static const Fl_Color kRefusedColor = fl_rgb_color(190, 0, 0);

// ---- state ------------------------------------------------------------------
// All on the FLTK thread. What the panel holds of the filter is in
// panel_state.cpp; these are the window and the viewer.

static PanelArgs args;                       // the command line
static char viewerPath[PATH_MAX];            // what runs as the viewer
static Fl_Double_Window *window;
static Fl_Hor_Nice_Slider *sliders[CONTROL_COUNT];
static Fl_Input *fields[CONTROL_COUNT];
static Fl_Box *words[CONTROL_COUNT];         // the unit, or why a typed value was refused
static Fl_Check_Button *fixedZeros;
static Fl_Box *message;                      // what the panel has to say
static Fl_Button *restart;                   // shown while there is no viewer
static long gesture;                         // presses of a mouse button so far: one drag, one number
static int quitting;                         // the window is going: controls send nothing more
static int outputFailed;                     // --print: a write failed, and the panel ends with 1
static char startNews[PATH_MAX + 64];        // what went wrong with the viewer before the window was built

// ---- the state and the widgets ---------------------------------------------

void say(const char *text, int bad)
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

// The controls show the panel state; the slider of `dragged` (a control,
// or -1) is left as the mouse put it.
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
        setWord(i, kControlUnits[i], 0);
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

static void sendState(void)
{
    char line[128];
    int n = formatSectionLine(panelState().section, line, sizeof line);
    if (n > 0 && n < (int)sizeof line)
        linkSend(line, n);
}

static void sendLineOf(const StateNews &news)
{
    if (news.changed & CHANGED_SECTION)
        sendState();
}

int changePanel(const Change &c)
{
    int changed = panelChange(c);
    if (!(changed & (CHANGED_SECTION | CHANGED_CONTROLS)))
        showControls(draggedControl(c));
    return changed;
}

long pressCount(void)
{
    return gesture;
}

// ---- leaving ----------------------------------------------------------------

[[noreturn]] static void quitPanel(void)
{
    quitting = 1;
    // Gone from the screen at once; the viewer gets a bounded time to follow.
    window->hide();
    Fl::flush();
    listenClose();
    linkClose();
    exit(outputFailed ? 1 : 0);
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
        // Said on standard error too, as Polezo says it, and the run ends with 1.
        warnx("cannot write to standard output: %s", strerror(status));
        outputFailed = 1;
        if (status == EPIPE)
            snprintf(text, sizeof text, "Nothing reads the panel's output any more.");
        else
            snprintf(text, sizeof text, "Cannot write to standard output: %s.", strerror(status));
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
    // A viewer that ended at once has been told of, and the button shown,
    // while the state went out.
    if (!linkViewerRunning())
        return 0;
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

// Up and Down nudge the focused control, field or slider alike; FLTK would
// otherwise take them to move the focus. Ctrl+C copies the line even from a
// field, where FLTK would copy the field's selected text (Enter selects it).
// Each press of a mouse button begins a gesture of its own. Everything else
// goes on as usual.
static int dispatch(int event, Fl_Window *w)
{
    if (event == FL_PUSH)
        gesture++;
    if (event == FL_KEYBOARD && Fl::event_state(FL_CTRL) && Fl::event_key() == 'c') {
        copyCb(nullptr, nullptr);
        return 1;
    }
    // The panel's undo, even in a field, whose own would undo its text alone.
    if (event == FL_KEYBOARD && Fl::event_state(FL_CTRL) && (Fl::event_key() == 'z' || Fl::event_key() == 'y')) {
        if (Fl::event_key() == 'y' || Fl::event_state(FL_SHIFT))
            redoStep();
        else
            undoStep();
        return 1;
    }
    // Ahead of the fields too, which would take it as text.
    if (event == FL_KEYBOARD && Fl::event_state(FL_CTRL) && Fl::event_key() == 'l') {
        listenToggle();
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
    double hi = isFrequencyControl(control) ? kNyquistHz : kRadiusMax;
    double v;
    TypedValue t = readTypedValue(((Fl_Input *)w)->value(), 0, hi, &v);
    if (t != TYPED_OK) {
        // Refused where it was typed; the viewer hears nothing of it.
        setWord(control, typedValueWord(t), 1);
        return;
    }
    changePanel(valueChange(control, (float)v, STEP_OWN));
}

static void fixedZerosCb(Fl_Widget *w, void *)
{
    changePanel(fixedZerosChange(((Fl_Check_Button *)w)->value()));
}

static void restartCb(Fl_Widget *, void *)
{
    if (startViewer())
        say("The viewer is running again.", 0);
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
}

void buildMessageRow(void)
{
    message = new Fl_Box(FL_FLAT_BOX, kMessageX, kMessageY, kMessageW, kRowH, nullptr);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    restart = new Fl_Button(kRestartX, kMessageY, kRestartW, kRowH, "Start it again");
    restart->callback(restartCb);
    restart->hide();
}

// ---- main -------------------------------------------------------------------

static void fatal(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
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

    // FLTK's fatal errors (no display) end the panel with status 1, in its name.
    Fl::fatal = fatal;
    linkInit(linkEvent);
    // The viewer loads its GL while the panel builds and maps its window.
    if (args.print) {
        // The display first: a panel that cannot run writes nothing. FLTK
        // opens it to count the screens, or ends through Fl::fatal.
        Fl::screen_count();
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
    buildControls();
    buildUndoButtons();
    buildDesignRow();
    buildMessageRow();
    buildReadouts();
    buildZPlane();
    buildPlotRow();
    buildListenRow(panelState().section, args.listen, args.sound);
    window->end();

    // The viewer hears of a change first, then the window shows it.
    panelStateListen(sendLineOf);
    panelStateListen(showControlsOf);
    panelStateListen(showReadoutsOf);
    panelStateListen(showZPlaneOf);
    panelStateListen(recordStepOf);
    panelStateListen(listenHearOf);
    Fl::event_dispatch(dispatch);
    showControls(-1);
    showReadouts();
    showZPlane();
    if (startNews[0]) {
        say(startNews, 1);
        if (!args.print)
            restart->show();
    }
    window->show(1, argv);
    return Fl::run();
}
