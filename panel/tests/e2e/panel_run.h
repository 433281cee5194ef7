// What the panel's end-to-end tests run: a private Xvfb, polezo-panel as a
// child on three pipes with its Polezo beside it, xdotool for the user's
// hands, and an Xlib connection for looking at both windows.
//
// Every wait has a deadline. The panel is stopped by the PID fork gave, and
// the viewer it started by the PID found as its child.
#ifndef POLEZO_PANEL_E2E_RUN_H
#define POLEZO_PANEL_E2E_RUN_H

#include "harness.h"
#include "panel_layout.h"
#include "scene.h"
#include "section.h"

#include <string>
#include <sys/types.h>
#include <vector>

extern std::string gPanelPath;

const char *const kPanelTitle = "Polezo panel";
const char *const kViewerTitle = "OS X GL Quorin";

struct Rect {
    int x, y, w, h;
};

struct PanelRun {
    Xvfb server;
    XSession x;
    Child panel;
    Child windowManager;         // openbox, for the runs that start one
    WindowId panelWindow = 0;
    WindowId viewerWindow = 0;
    std::vector<std::string> env;  // more of the panel's environment, set before start
    std::string stateHome;         // XDG_STATE_HOME of the run's own, made at the start unless env names one
    int originX = kPanelX;       // the panel's window on the screen, where clicks aim from
    int originY = kPanelY;

    ~PanelRun();
    // Server, connection, and the panel with args; waits for the panel's
    // window and, unless it is a --print run, the viewer's.
    bool start(const std::vector<std::string> &args, std::string *error);
    // The same with a window manager running first, which frames the
    // windows, gives the focus and takes resize requests.
    bool startWithWindowManager(const std::vector<std::string> &args, std::string *error);

    // The viewer the panel runs now: its child, found in /proc. -1 if none.
    pid_t viewerPid();
    // Waits for the viewer's window (again, after a restart); 0 on timeout.
    WindowId waitForViewerWindow(const Deadline &deadline);

    // xdotool with these arguments on our display; false unless it exits 0.
    bool xdo(const std::vector<std::string> &args);
    // A click at (x, y) of the panel's window.
    bool click(int x, int y);
    // Presses at `from` and drags in `steps` motions to `to`, `stepMs` apart,
    // with `keys` (xdotool's names) held throughout. On a slider it lets go
    // once the knob is drawn at `to`, and is false if it never is.
    bool drag(int fromX, int fromY, int toX, int toY, int steps, int stepMs,
              const std::vector<std::string> &keys = {});
    // Clicks a field, selects what it holds and types text, then Return.
    bool type(int fieldX, int fieldY, const std::string &text);

    // Ctrl+C, or a click on Copy, and the clipboard read back; "" on failure.
    std::string copied(bool button = false);
    // Copy as, the item'th format of its menu, and the clipboard read back.
    std::string copiedAs(int item);
    // What the clipboard holds now; "" if nothing answers in time.
    std::string clipboard();
    // The line the panel reports it has sent, through the clipboard.
    bool copiedParams(Params *p, bool button = false);
    // That line, and the viewer showing exactly it: "" if so, else what is
    // wrong.
    std::string inStep(Params *p);

    // Pixels of a part of the panel's window.
    bool grabPanel(Image *image);
    // How many pixels of rect in the panel's window are the refusal red.
    int redPixels(const Rect &rect);

    std::vector<pid_t> started;  // every viewer seen, to end any left over
};

// Whether the viewer's window shows the picture of p, waiting a bounded time.
std::vector<std::string> viewerShows(PanelRun &run, const Params &p, const Deadline &deadline);

// A line as the panel writes it, and two lines the same to the bit.
std::string paramsText(const Params &p);
bool sameParams(const Params &a, const Params &b);
// A section as the line that carries it.
inline Params paramsOf(Section s)
{
    return {s.poleHz, s.poleRadius, s.zeroHz, s.zeroRadius};
}

// The middle row of a control's slider and field, for a click.
inline int rowMiddle(int control)
{
    return controlRowY(control) + kRowH / 2;
}

// The magnitude curve's blue, and nothing else the plot draws.
bool isCurve(const Rgb &c);
// The rows of the highest and lowest curve pixels in the area a of a
// picture of the panel's window, and the rightmost column; -1 when there
// are none.
struct CurveSpan {
    int top = -1, bottom = -1, right = -1;
};
CurveSpan curveSpan(const Image &image, const PlotArea &a);

bool processGone(pid_t pid);
std::string readFile(const std::string &path);

#endif
