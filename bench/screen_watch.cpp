#include "screen_watch.h"

#include "bench_clock.h"
#include "figures.h"
#include "measured.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

struct TopWindow {
    int x = 0, y = 0, w = 0, h = 0;
    bool mapped = false;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// ---- variables ----------------------------------------------------------------

static Display *dpy;
static Window root;
static int screenW, screenH;
static int damageEventBase;
static Damage rootDamage;
static std::map<Window, TopWindow> windows;  // the root's children, as last reported
static DamageSeen seen;                      // since the last resetDamage()

static XShmSegmentInfo shmInfo;
static XImage *shot;  // the last snapshot, of the rectangle shotRect
static Rect shotRect;

static int lastXError;

// ---- functions ----------------------------------------------------------------

static int onXError(Display *, XErrorEvent *e)
{
    lastXError = e->error_code;
    return 0;
}

void openScreen(void)
{
    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        failRun("cannot open the display (DISPLAY=%s)", getenv("DISPLAY") ? getenv("DISPLAY") : "");
    XSetErrorHandler(onXError);
    root = DefaultRootWindow(dpy);
    screenW = DisplayWidth(dpy, DefaultScreen(dpy));
    screenH = DisplayHeight(dpy, DefaultScreen(dpy));
    int damageErrorBase;
    if (!XDamageQueryExtension(dpy, &damageEventBase, &damageErrorBase))
        failRun("no DAMAGE extension");
    if (!XShmQueryExtension(dpy))
        failRun("no MIT-SHM extension");
    XSelectInput(dpy, root, SubstructureNotifyMask);
    // Raw rectangles: one event per drawing request, nothing merged, so the
    // events can be counted and none needs re-arming.
    rootDamage = XDamageCreate(dpy, root, XDamageReportRawRectangles);

    size_t bytes = (size_t)screenW * screenH * 4;
    shmInfo.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmInfo.shmid < 0)
        failRun("shmget: %s", strerror(errno));
    shmInfo.shmaddr = (char *)shmat(shmInfo.shmid, nullptr, 0);
    shmInfo.readOnly = False;
    XShmAttach(dpy, &shmInfo);
    XSync(dpy, False);
    shmctl(shmInfo.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    if (lastXError)
        failRun("cannot share memory with the X server");
}

// The program's window: the largest mapped top-level one.
static bool target(Rect &r, Window *id = nullptr)
{
    long best = 0;
    for (auto &kv : windows) {
        const TopWindow &t = kv.second;
        long area = (long)t.w * t.h;
        if (t.mapped && area > best) {
            best = area;
            if (id)
                *id = kv.first;
            r.x = std::max(t.x, 0);
            r.y = std::max(t.y, 0);
            r.w = std::min(t.x + t.w, screenW) - r.x;
            r.h = std::min(t.y + t.h, screenH) - r.y;
        }
    }
    return best > 0 && r.w > 0 && r.h > 0;
}

static bool anyMapped(void)
{
    for (auto &kv : windows)
        if (kv.second.mapped)
            return true;
    return false;
}

const DamageSeen &damageSeen(void)
{
    return seen;
}

void resetDamage(void)
{
    seen = DamageSeen();
}

double picturesDamaged(void)
{
    return seen.onTarget / ((double)shotRect.w * shotRect.h);
}

static void noteDamage(const XDamageNotifyEvent &d, double when)
{
    seen.events++;
    if (seen.first < 0)
        seen.first = when;
    seen.last = when;
    Rect t;
    if (target(t)) {
        int x0 = std::max<int>(d.area.x, t.x), y0 = std::max<int>(d.area.y, t.y);
        int x1 = std::min<int>(d.area.x + d.area.width, t.x + t.w);
        int y1 = std::min<int>(d.area.y + d.area.height, t.y + t.h);
        if (x1 > x0 && y1 > y0)
            seen.onTarget += (double)(x1 - x0) * (y1 - y0);
    }
}

static void place(Window w, int x, int y, int width, int height)
{
    TopWindow &t = windows[w];
    t.x = x;
    t.y = y;
    t.w = width;
    t.h = height;
}

static void handleEvent(const XEvent &e, double when)
{
    if (e.type == damageEventBase + XDamageNotify) {
        noteDamage((const XDamageNotifyEvent &)e, when);
        return;
    }
    switch (e.type) {
    case CreateNotify:
        if (e.xcreatewindow.parent == root)
            place(e.xcreatewindow.window, e.xcreatewindow.x, e.xcreatewindow.y, e.xcreatewindow.width,
                  e.xcreatewindow.height);
        break;
    case ConfigureNotify:
        if (windows.count(e.xconfigure.window))
            place(e.xconfigure.window, e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height);
        break;
    case MapNotify:
        if (windows.count(e.xmap.window))
            windows[e.xmap.window].mapped = true;
        break;
    case UnmapNotify:
        if (windows.count(e.xunmap.window))
            windows[e.xunmap.window].mapped = false;
        break;
    case DestroyNotify:
        windows.erase(e.xdestroywindow.window);
        break;
    }
}

// Handles the events Xlib already holds, stamping them `when`.
static void handleQueued(double when)
{
    while (XEventsQueued(dpy, QueuedAlready) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        handleEvent(e, when);
    }
}

bool waitForDamage(double until, Measured *m)
{
    long before = seen.events;
    for (;;) {
        if (dpy) {
            XFlush(dpy);
            if (XEventsQueued(dpy, QueuedAfterReading) > 0)
                handleQueued(now());
        }
        if (seen.events > before)
            return true;
        double left = until - now();
        if (left <= 0)
            return false;
        struct pollfd fds[3];
        int n = 0;
        if (dpy)
            fds[n++] = {ConnectionNumber(dpy), POLLIN, 0};
        if (m) {
            fds[n++] = {m->child.stdoutFd(), POLLIN, 0};
            fds[n++] = {m->child.stderrFd(), POLLIN, 0};
        }
        poll(fds, n, (int)std::ceil(std::min(left, 0.5) * 1000));
        if (m)
            collectOutput(*m);
    }
}

bool settle(double quietSeconds, double until, Measured *m)
{
    double lastSeen = now();
    for (;;) {
        double quietEnd = lastSeen + quietSeconds;
        if (quietEnd > until)
            return false;
        if (!waitForDamage(quietEnd, m))
            return true;
        lastSeen = now();
    }
}

// Events that come in with the reply are older than the pixels, so they are
// stamped with the time the pixels came back.
bool snapshot(void)
{
    Rect t;
    if (!target(t))
        return false;
    if (!shot || !(t == shotRect)) {
        if (shot) {
            shot->data = nullptr;
            XDestroyImage(shot);
        }
        shot = XShmCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)),
                               DefaultDepth(dpy, DefaultScreen(dpy)), ZPixmap, shmInfo.shmaddr, &shmInfo,
                               t.w, t.h);
        if (!shot)
            failRun("XShmCreateImage failed");
        shotRect = t;
    }
    lastXError = 0;
    if (!XShmGetImage(dpy, root, shot, t.x, t.y, AllPlanes) || lastXError)
        return false;
    handleQueued(now());
    return true;
}

static const uint32_t *shotRow(int y)
{
    return (const uint32_t *)(shot->data + (size_t)y * shot->bytes_per_line);
}

Picture copyShot(void)
{
    Picture p;
    p.push_back(shotRect.w);
    p.push_back(shotRect.h);
    for (int y = 0; y < shot->height; y++)
        for (int x = 0; x < shot->width; x++)
            p.push_back(shotRow(y)[x] & 0xffffff);
    return p;
}

bool shotEquals(const Picture &p)
{
    if (p.size() < 2 || (int)p[0] != shotRect.w || (int)p[1] != shotRect.h)
        return false;
    const uint32_t *want = p.data() + 2;
    for (int y = 0; y < shot->height; y++)
        for (int x = 0; x < shot->width; x++)
            if ((shotRow(y)[x] & 0xffffff) != *want++)
                return false;
    return true;
}

uint64_t shotHash(void)
{
    uint64_t h = 1469598103934665603ull ^ ((uint64_t)shotRect.w << 32 | shotRect.h);
    for (int y = 0; y < shot->height; y++)
        for (int x = 0; x < shot->width; x++)
            h = (h ^ (shotRow(y)[x] & 0xffffff)) * 1099511628211ull;
    return h;
}

void waitForFirstPicture(Measured &m, double seconds, double quietSeconds)
{
    double until = now() + seconds;
    Rect t;
    while (!(target(t) && seen.onTarget > 0)) {
        if (!waitForDamage(std::min(until, now() + 0.2), &m) && now() > until)
            failRun("no window with a picture after %.0f s", seconds);
        if (!m.child.running())
            failRun("the program ended before its first picture: %s", m.child.out().c_str());
    }
    if (!settle(quietSeconds, until + 10, &m))
        failRun("the window never settled");
}

void waitForWindowsGone(double seconds)
{
    double until = now() + seconds;
    while (anyMapped() && now() < until)
        waitForDamage(std::min(until, now() + 0.05), nullptr);
    settle(0.05, now() + 1, nullptr);
}

bool sendKey(void)
{
    Rect r;
    Window w;
    if (!target(r, &w))
        return false;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xkey.type = KeyPress;
    e.xkey.display = dpy;
    e.xkey.window = w;
    e.xkey.root = root;
    e.xkey.time = CurrentTime;
    e.xkey.x = r.w / 2;
    e.xkey.y = r.h / 2;
    e.xkey.keycode = XKeysymToKeycode(dpy, XK_space);
    e.xkey.same_screen = True;
    XSendEvent(dpy, w, True, KeyPressMask, &e);
    e.xkey.type = KeyRelease;
    XSendEvent(dpy, w, True, KeyReleaseMask, &e);
    XFlush(dpy);
    return true;
}
