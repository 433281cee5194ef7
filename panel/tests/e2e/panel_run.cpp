#include "panel_run.h"

#include "panel_layout.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string gPanelPath;

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool processGone(pid_t pid)
{
    // A zombie has ended, though nobody has reaped it yet.
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return true;
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

PanelRun::~PanelRun()
{
    panel.kill();
    if (!stateHome.empty()) {
        std::string cmd = "rm -rf '" + stateHome + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", stateHome.c_str());
    }
    // A viewer whose panel was killed keeps its window open at end of input.
    for (pid_t pid : started)
        if (!processGone(pid))
            ::kill(pid, SIGKILL);
}

// A window of that title: a top-level one, or under a window manager the
// client inside its frame.
static WindowId windowTitled(XSession &x, const char *title)
{
    for (WindowId w : x.viewableTopLevels()) {
        if (x.title(w) == title)
            return w;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x.dpy(), w, &root, &parent, &children, &count))
            continue;
        WindowId found = 0;
        for (unsigned int i = 0; i < count && !found; i++) {
            XWindowAttributes a;
            if (x.title(children[i]) == title && XGetWindowAttributes(x.dpy(), children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
        }
        if (children)
            XFree(children);
        if (found)
            return found;
    }
    return 0;
}

bool PanelRun::startWithWindowManager(const std::vector<std::string> &args, std::string *error)
{
    if (!server.start(error) || !x.open(server.display(), error))
        return false;
    if (!windowManager.start({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + server.display()}, error))
        return false;
    // Openbox is ready once it names itself on the root window.
    Display *d = x.dpy();
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Deadline deadline(kStartMs);
    for (;;) {
        Atom type;
        int format;
        unsigned long items = 0, after;
        unsigned char *data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &items,
                           &after, &data);
        if (data)
            XFree(data);
        if (items > 0)
            break;
        if (!windowManager.running() || deadline.passed()) {
            *error = "openbox did not start; stderr: " + windowManager.err();
            return false;
        }
        windowManager.pump(20);
    }
    if (!start(args, error))
        return false;
    // The frame moves the panel's window from where it asked to be.
    Geometry g;
    if (!x.geometry(panelWindow, &g)) {
        *error = "no geometry for the panel's window";
        return false;
    }
    originX = g.x;
    originY = g.y;
    return true;
}

bool PanelRun::start(const std::vector<std::string> &args, std::string *error)
{
    if (!x.dpy() && (!server.start(error) || !x.open(server.display(), error)))
        return false;
    std::vector<std::string> argv = {gPanelPath};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"DISPLAY=" + server.display(), "LIBGL_ALWAYS_SOFTWARE=1",
                                    "GALLIUM_DRIVER=llvmpipe"};
    env.insert(env.end(), this->env.begin(), this->env.end());
    // The work a panel saves as it closes goes to a directory of the run's
    // own, not the user's, unless the test names one.
    bool named = false;
    for (const std::string &e : this->env)
        named |= e.rfind("XDG_STATE_HOME=", 0) == 0;
    if (!named) {
        if (stateHome.empty()) {
            char dir[] = "/tmp/polezo-state-XXXXXX";
            if (!mkdtemp(dir)) {
                *error = "no directory for the saved work";
                return false;
            }
            stateHome = dir;
        }
        env.push_back("XDG_STATE_HOME=" + stateHome);
    }
    if (!panel.start(argv, env, error))
        return false;
    bool print = false;
    for (const std::string &a : args)
        print |= a == "--print";
    Deadline deadline(kStartMs);
    for (;;) {
        panelWindow = windowTitled(x, kPanelTitle);
        viewerWindow = print ? 0 : windowTitled(x, kViewerTitle);
        if (panelWindow && (print || viewerWindow))
            break;
        panel.pump(20);
        if (!panel.running()) {
            *error = "the panel ended before showing its windows; stderr: " + panel.err();
            return false;
        }
        if (deadline.passed()) {
            *error = "no windows within the deadline; stderr: " + panel.err();
            return false;
        }
    }
    if (!print && viewerPid() < 0) {
        *error = "no viewer process under the panel";
        return false;
    }
    return true;
}

pid_t PanelRun::viewerPid()
{
    pid_t found = -1;
    DIR *proc = opendir("/proc");
    if (!proc)
        return -1;
    while (struct dirent *e = readdir(proc)) {
        pid_t pid = atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::string stat = readFile(std::string("/proc/") + e->d_name + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state;
        int ppid;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == panel.pid() && state != 'Z')
            found = pid;
    }
    closedir(proc);
    if (found > 0) {
        bool known = false;
        for (pid_t p : started)
            known |= p == found;
        if (!known)
            started.push_back(found);
    }
    return found;
}

WindowId PanelRun::waitForViewerWindow(const Deadline &deadline)
{
    while (!(viewerWindow = windowTitled(x, kViewerTitle)) && !deadline.passed()) {
        panel.pump(20);
    }
    return viewerWindow;
}

bool PanelRun::xdo(const std::vector<std::string> &args)
{
    Child tool;
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string error;
    if (!tool.start(argv, {"DISPLAY=" + server.display()}, &error))
        return false;
    tool.closeStdin();
    int status = -1;
    panel.pump(0);
    return tool.waitExit(Deadline(kRedrawMs), &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static std::string num(int v)
{
    return std::to_string(v);
}

bool PanelRun::click(int x0, int y0)
{
    return xdo({"mousemove", num(originX + x0), num(originY + y0), "click", "1"});
}

// Whether the knob of the slider through row y is drawn around column x:
// in the rows above the slider's groove only the knob differs from the
// window's background, which the left margin shows.
static bool knobAround(const Image &image, int x, int y)
{
    int row = y - 6, left = -1, right = -1;
    if (row < 0 || row >= image.height || x < 40 || x + 40 >= image.width)
        return false;
    const Rgb &bg = image.at(2, row);
    for (int col = x - 40; col <= x + 40; col++) {
        const Rgb &c = image.at(col, row);
        if (abs(c.r - bg.r) + abs(c.g - bg.g) + abs(c.b - bg.b) > 30) {
            left = left < 0 ? col : left;
            right = col;
        }
    }
    return left >= 0 && left <= x + 1 && right >= x - 1 && right - left >= 8;
}

// Whether (x, y) of the panel's window lies on one of the four sliders.
static bool onASlider(int x, int y)
{
    for (int control = 0; control < 4; control++)
        if (y >= controlRowY(control) && y < controlRowY(control) + kRowH && x >= kSliderX &&
            x < kSliderX + kSliderW)
            return true;
    return false;
}

bool PanelRun::drag(int fromX, int fromY, int toX, int toY, int steps, int stepMs,
                    const std::vector<std::string> &keys)
{
    std::vector<std::string> a;
    for (const std::string &k : keys)
        a.insert(a.end(), {"keydown", k});
    a.insert(a.end(), {"mousemove", num(originX + fromX), num(originY + fromY), "mousedown", "1"});
    for (int i = 1; i <= steps; i++) {
        a.insert(a.end(), {"sleep", std::to_string(stepMs / 1000.0), "mousemove",
                           num(originX + fromX + (toX - fromX) * i / steps),
                           num(originY + fromY + (toY - fromY) * i / steps)});
    }
    std::vector<std::string> up = {"mouseup", "1"};
    for (const std::string &k : keys)
        up.insert(up.end(), {"keyup", k});
    if (!onASlider(toX, toY)) {
        a.insert(a.end(), up.begin(), up.end());
        return xdo(a);
    }
    if (!xdo(a))
        return false;
    // On a slider the button comes up once the knob is seen under the
    // pointer, as a hand lets go: a panel slow to read its events gets the
    // whole drag.
    bool followed = false;
    for (Deadline deadline(kRedrawMs); !followed && !deadline.passed();) {
        Image image;
        followed = grabPanel(&image) && knobAround(image, toX, toY);
        if (!followed)
            panel.pump(20);
    }
    return xdo(up) && followed;
}

bool PanelRun::type(int fieldX, int fieldY, const std::string &text)
{
    // Ctrl+A selects the whole field; what is typed replaces it.
    return click(fieldX, fieldY) && xdo({"key", "ctrl+a", "type", "--delay", "5", "--", text}) &&
           xdo({"key", "Return"});
}

std::string PanelRun::copied(bool button)
{
    // Ctrl+C with the pointer over the plot leaves the focus where it is.
    bool asked = button ? click(kCopyX + kCopyW / 2, kBottomRowY + kRowH / 2)
                        : xdo({"mousemove", num(originX + kPlotX + 100), num(originY + kPlotY + 100), "key", "ctrl+c"});
    if (!asked)
        return "";
    return clipboard();
}

std::string PanelRun::copiedAs(int item)
{
    // The menu opens on a click; Down walks it from the top.
    if (!click(kCopyAsX + kCopyAsW / 2, kSecondRowY + kRowH / 2))
        return "";
    std::vector<std::string> keys = {"key"};
    for (int i = 0; i <= item; i++)
        keys.push_back("Down");
    keys.push_back("Return");
    return xdo(keys) ? clipboard() : "";
}

std::string PanelRun::clipboard()
{
    Display *d = x.dpy();
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    // The first copy of a run: the panel takes the selection only once it
    // has read the key or the click, and a request before then finds no one.
    // Once it owns the selection, requests queue behind what it has still to read.
    Deadline owned(kRedrawMs);
    while (XGetSelectionOwner(d, clipboard) == None && !owned.passed())
        panel.pump(10);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom into = XInternAtom(d, "POLEZO_E2E_CLIP", False);
    XConvertSelection(d, clipboard, utf8, into, w, CurrentTime);
    XFlush(d);
    std::string text;
    Deadline deadline(kRedrawMs);
    while (!deadline.passed()) {
        XEvent e;
        if (!XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
            panel.pump(10);
            continue;
        }
        if (e.xselection.property != 0) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(d, w, into, 0, 4096, True, AnyPropertyType, &type, &format, &items, &after,
                                   &data) == Success &&
                data) {
                text.assign((char *)data, items);
                XFree(data);
            }
        }
        break;
    }
    XDestroyWindow(d, w);
    XFlush(d);
    return text;
}

bool PanelRun::copiedParams(Params *p, bool button)
{
    std::string text = copied(button);
    return sscanf(text.c_str(), "%f %f %f %f", &p->poleFreq, &p->poleRadius, &p->zeroFreq, &p->zeroRadius) == 4;
}

std::string PanelRun::inStep(Params *p)
{
    *p = {};
    if (!copiedParams(p))
        return "nothing copied";
    std::vector<std::string> wrong = viewerShows(*this, *p, Deadline(kRedrawMs));
    if (wrong.empty())
        return "";
    return "the viewer does not show " + paramsText(*p) + ":\n" + joinLines(wrong);
}

bool PanelRun::grabPanel(Image *image)
{
    return x.grab(panelWindow, image);
}

int PanelRun::redPixels(const Rect &r)
{
    Image image;
    if (!grabPanel(&image))
        return -1;
    int n = 0;
    for (int row = r.y; row < r.y + r.h && row < image.height; row++)
        for (int col = r.x; col < r.x + r.w && col < image.width; col++) {
            const Rgb &c = image.at(col, row);
            n += c.r > 140 && c.g < 70 && c.b < 70;
        }
    return n;
}

std::string paramsText(const Params &p)
{
    char text[128];
    snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g", p.poleFreq, p.poleRadius, p.zeroFreq, p.zeroRadius);
    return text;
}

bool sameParams(const Params &a, const Params &b)
{
    return a.poleFreq == b.poleFreq && a.poleRadius == b.poleRadius && a.zeroFreq == b.zeroFreq &&
           a.zeroRadius == b.zeroRadius;
}

bool isCurve(const Rgb &c)
{
    return c.r < 60 && c.g > 30 && c.g < 100 && c.b > 130;
}

CurveSpan curveSpan(const Image &image, const PlotArea &a)
{
    CurveSpan s;
    for (int row = a.y; row < a.y + a.h && row < image.height; row++)
        for (int col = a.x; col < a.x + a.w && col < image.width; col++)
            if (isCurve(image.at(col, row))) {
                if (s.top < 0)
                    s.top = row;
                s.bottom = row;
                s.right = std::max(s.right, col);
            }
    return s;
}

std::vector<std::string> viewerShows(PanelRun &run, const Params &p, const Deadline &deadline)
{
    Image image;
    return awaitPicture(run.x, run.viewerWindow, expectedScene(p), deadline, &image);
}
