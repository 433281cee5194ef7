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
// behind, the pipe to it: no timers, no polling (but for Listen's look at
// its clipping, while its device is open and awake anyway).
//
// Start reading main(): the window is built by a few builders in the order
// its parts stand on the screen (one header for each), each widget followed by
// its callback.
#include "compare_row.h"
#include "controls.h"
#include "design_row.h"
#include "file_menu.h"
#include "listen_controls.h"
#include "message_row.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "panel_state.h"
#include "readouts.h"
#include "sections_row.h"
#include "target_row.h"
#include "undo_row.h"
#include "zplane_row.h"
#include "self_path.h"
#include "viewer_link.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/x.H>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <err.h>

// ---- state ------------------------------------------------------------------
// All on the FLTK thread. What the panel holds of the filter is in
// panel_state.cpp, the controls' widgets in controls.cpp; these are the
// window and what goes on across it.

static PanelArgs args;                       // the command line
static char viewerPath[PATH_MAX];            // what runs as the viewer
static Fl_Double_Window *window;
static int outputFailed;                     // --print: a write failed, and the panel ends with 1

// ---- leaving ----------------------------------------------------------------

// Ends the viewer and the panel, status 0 unless the output failed.
[[noreturn]] static void quitPanel(void)
{
    panelStateClosing();
    saveWorkOnClose();
    // Gone from the screen at once; the viewer gets a bounded time to follow.
    window->hide();
    Fl::flush();
    listenClose();
    linkClose();
    exit(outputFailed ? 1 : 0);
}

// ---- the viewer -------------------------------------------------------------

// The one way the link reports: a signal ends the panel, a closed output
// its status, and the message row tells the rest.
static void linkEvent(LinkEvent event, int status)
{
    if (event == LINK_QUIT_SIGNAL)
        quitPanel();
    if (event == LINK_OUTPUT_CLOSED) {
        // Said on standard error too, as Polezo says it, and the run ends with 1.
        warnx("cannot write to standard output: %s", strerror(status));
        outputFailed = 1;
    }
    showLinkEvent(event, status);
}

// ---- callbacks --------------------------------------------------------------

static void windowCb(Fl_Widget *, void *)
{
    // The close button. FLTK sends Escape here too: it closes nothing, since
    // the panel's work (the undo history, an edit) would go with it.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    quitPanel();
}

// ---- keys -------------------------------------------------------------------

static int isReturn(void)
{
    return Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
}

// Up and Down nudge the focused control, field or slider alike; FLTK would
// otherwise take them to move the focus. Escape puts back an unsent edit
// and never closes the window; Ctrl+Q does, as its close button does.
// Ctrl+C copies the line unless a field has text selected. Return presses a focused button as Space does.
// Each press of a mouse button begins a gesture of its own. Everything else
// goes on as usual.
static int dispatch(int event, Fl_Window *w)
{
    if (event == FL_PUSH)
        countPress();
    if (event == FL_RELEASE)
        releaseSliderDrag();
    if (event != FL_KEYBOARD)
        return Fl::handle_(event, w);
    Fl_Widget *focus = Fl::focus();
    Fl_Input *in = dynamic_cast<Fl_Input *>(focus);
    int plain = !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    // The panel's own window only: a dialog over it (the file chooser) takes
    // Escape as its cancel.
    if (w == window && Fl::event_key() == FL_Escape && plain) {
        if (revertControlField(focus) || revertDesignField(focus) || revertGainField(focus))
            clearMessage();
        else
            revertListenField(focus);
        return 1;
    }
    if (w == window && Fl::event_state(FL_CTRL) && Fl::event_key() == 'q')
        quitPanel();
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
    if (Fl::event_state(FL_CTRL) && Fl::event_key() == 't') {
        if (Fl::event_state(FL_SHIFT))
            listenTargetToggle();
        else
            nextTarget();
        return 1;
    }
    // Ahead of the fields too, which would take it as text.
    if (Fl::event_state(FL_CTRL) && Fl::event_key() == 'l') {
        listenToggle();
        return 1;
    }
    if (Fl::event_state(FL_CTRL) && Fl::event_key() == 'd') {
        listenDryToggle();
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
    if (upDown && plain && nudgeFocusedControl(focus, Fl::event_key() == FL_Up ? 1 : -1))
        return 1;
    return Fl::handle_(event, w);
}

// A new target from its menus: the readouts, the plot and the z-plane show it.
static void showTarget(void)
{
    showReadouts();
    showZPlane();
    listenTargetChanged();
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
    // As the ordinary quit: Listen's audio thread stopped before exit runs
    // the destructors under it, and a viewer started before the display
    // failed goes too.
    listenClose();
    // The display lost: the work is kept all the same.
    if (window)
        saveWorkOnClose();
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
    panelStateInit(args.start, args.fs);
    // A file that does not read is refused before anything opens.
    char why[800];
    if ((args.file || args.resume) && !readStartingWork(args.file, why, sizeof why)) {
        warnx("%s", why);
        return 1;
    }

    // FLTK's fatal errors end the panel with status 1, in its name. The
    // display comes first, so that without one the viewer never starts and
    // one message says what went wrong.
    Fl::fatal = fatal;
    fl_open_display();
    // The viewer loads its GL while the panel builds and maps its window.
    linkInit(linkEvent);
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
    const WorkParts parts = {designFieldsOf, showDesignFieldsFrom, plotAxesOf,
                             showPlotAxesFrom, listenChoiceOf, showListenChoiceFrom};
    buildMenuBar(quitPanel, parts);
    buildSectionsRow();
    buildControls();
    buildUndoButtons();
    buildDesignRow();
    buildMessageRow();
    buildReadouts();
    buildCompareRow();
    buildZPlane();
    Fl_Widget *plot = buildPlotRow();
    buildTargetRow();
    buildListenRow(args.listen, args.sound);
    window->end();
    // Wider or taller, the plot takes the room; never smaller than built.
    window->resizable(plot);
    window->size_range(kPanelW, kPanelH);

    // The viewer hears of a change first, then the window shows it.
    panelStateListen(sendLineOf);
    panelStateListen(showControlsOf);
    panelStateListen(targetHearOf);
    panelStateListen(showReadoutsOf);
    panelStateListen(clearStaleMessage);
    panelStateListen(showZPlaneOf);
    panelStateListen(showRateOf);
    panelStateListen(recordStepOf);
    panelStateListen(showSectionsOf);
    panelStateListen(showCompareOf);
    panelStateListen(listenHearOf);
    panelStateListenUnchanged(showControlsOf);
    panelTellTo(say);
    targetRowOnChange(showTarget);
    // The Target row owns what its menus make; the rows that show it are given it.
    showTargetIn(&targetShown());
    showZPlaneTarget(&targetShown());
    listenTargetFrom(&targetShown());
    Fl::event_dispatch(dispatch);
    showControls();
    showReadouts();
    showZPlane();
    showStartNews();
    startFromWork(args.listen != nullptr || args.sound != nullptr);
    window->show(1, argv);
    return Fl::run();
}
