// polezo_probe: measures a viewer from outside, the way its user sees it.
//
// It starts the program as a child with a pipe on its standard input, writes
// to that pipe, and watches the screen: one XDamage object on the root window
// reports every change to any window, and the pixels of the program's window
// are read back from the root over MIT-SHM. A picture "arrives" when the
// window's pixels first equal the picture that the parameter set gives,
// which works the same for Polezo, for Tk and for gnuplot_x11, however many
// pieces each draws in.
//
//   probe latency  -- CMD...   line (or data block) to picture, per update; with
//                              --gap-ms, each line that long after the last picture
//   probe startup  -- CMD...   exec to the first damage and to the first picture
//   probe idle     -- CMD...   CPU of a waiting viewer, stdin open, then closed
//   probe stream   -- CMD...   lines/s, pictures, CPU and memory of a fast stream
//
// Every figure goes to standard output with its unit and, with --record FILE,
// to FILE as "label.name value unit". Every wait has a deadline, and every
// child is ended by its own PID when the probe is done with it.
#include "bench_clock.h"
#include "filter.h"
#include "viewer_state.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// ---- options and figures ------------------------------------------------------

struct Options {
    std::string mode;
    std::string format = "lines";   // lines | gnuplot
    std::string label = "run";
    std::string record;             // file the figures are appended to
    std::string quit;               // written, with a newline, before stdin is closed
    long lines = 1000;
    int reps = 5;
    double quietMs = 150;           // no damage for this long: the picture has settled
    double timeoutMs = 2000;        // an update with no picture by then is missed
    double gapMs = 0;               // latency: quiet time after a picture before the next line
    bool window = true;
    bool keys = false;              // latency: a key-press redraw beside every line
    std::vector<std::string> command;
};

static Options opt;
static FILE *recordFile;

static void figure(const char *name, double value, const char *unit)
{
    printf("  %-40s %12.6g %s\n", name, value, unit);
    fflush(stdout);
    if (recordFile) {
        fprintf(recordFile, "%s.%s %.9g %s\n", opt.label.c_str(), name, value, unit);
        fflush(recordFile);
    }
}

[[noreturn]] static void fail(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "polezo_probe %s (%s): ", opt.mode.c_str(), opt.label.c_str());
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    if (recordFile)
        fprintf(recordFile, "%s.failed 1 flag\n", opt.label.c_str());
    exit(1);
}

// ---- the child ----------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int in = -1;        // its standard input
    int out = -1;       // its standard output, non-blocking
    std::string output; // everything it has written so far
    double outputAt = -1; // when the last of it was read
    bool reaped = false;
    int status = 0;
    struct rusage usage {};
};

static void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // the child is gone; its end is noticed elsewhere
        }
        data += n;
        length -= n;
    }
}

// Whatever is already in `input` sits in the pipe before the program starts.
static Child spawn(const std::vector<std::string> &command, const std::string &input)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        fail("no pipe: %s", strerror(errno));
    if (input.size() > 60000)
        fail("start-up input too large for the pipe");
    writeAll(in[1], input.data(), input.size());

    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    Child c;
    c.pid = fork();
    if (c.pid < 0)
        fail("fork: %s", strerror(errno));
    if (c.pid == 0) {
        // A group of its own, so helpers it starts (gnuplot_x11) can be found.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(c.pid, c.pid);
    close(in[0]);
    close(out[1]);
    c.in = in[1];
    c.out = out[0];
    fcntl(c.out, F_SETFL, fcntl(c.out, F_GETFL) | O_NONBLOCK);
    return c;
}

static void readOutput(Child &c)
{
    if (c.out < 0)
        return;
    char buf[65536];
    for (;;) {
        ssize_t n = read(c.out, buf, sizeof buf);
        if (n > 0) {
            c.output.append(buf, n);
            c.outputAt = now();
            continue;
        }
        if (n == 0) {
            close(c.out);
            c.out = -1;
        }
        return;
    }
}

static bool reap(Child &c)
{
    if (c.reaped)
        return true;
    pid_t r = wait4(c.pid, &c.status, WNOHANG, &c.usage);
    if (r == c.pid)
        c.reaped = true;
    return c.reaped;
}

static bool waitForExit(Child &c, double seconds)
{
    double until = now() + seconds;
    while (!reap(c)) {
        if (now() > until)
            return false;
        readOutput(c);
        usleep(1000);
    }
    readOutput(c);
    return true;
}

static void closeInput(Child &c)
{
    if (c.in >= 0) {
        close(c.in);
        c.in = -1;
    }
}

// Asks politely first (the quit text, then end of input), then by signal,
// always by the PID this probe started; the group is only swept for helpers
// the program itself started and left behind.
static void endChild(Child &c, const std::string &quitText)
{
    if (c.in >= 0 && !quitText.empty()) {
        std::string q = quitText + "\n";
        writeAll(c.in, q.data(), q.size());
    }
    closeInput(c);
    if (!waitForExit(c, 5)) {
        fprintf(stderr, "polezo_probe: %d did not end by itself; sending SIGTERM\n", (int)c.pid);
        kill(c.pid, SIGTERM);
        if (!waitForExit(c, 2)) {
            kill(c.pid, SIGKILL);
            waitForExit(c, 2);
        }
    }
    double until = now() + 2;
    while (kill(-c.pid, 0) == 0 && now() < until)
        usleep(5000);
    if (kill(-c.pid, 0) == 0)
        kill(-c.pid, SIGKILL);
    if (c.out >= 0) {
        close(c.out);
        c.out = -1;
    }
}

// ---- /proc --------------------------------------------------------------------

struct ProcCpu {
    double statSeconds = 0;   // utime + stime from /proc/PID/stat
    double schedSeconds = 0;  // on-CPU time of every thread, from schedstat, in ns
    long switches = 0;        // voluntary + involuntary context switches, all threads
};

static std::string readFile(const std::string &path)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

// Fields 14 and 15 of a stat line, counted after the ")" that ends the name.
static double statCpuSeconds(const std::string &stat)
{
    size_t p = stat.rfind(')');
    if (p == std::string::npos)
        return 0;
    unsigned long utime = 0, stime = 0;
    sscanf(stat.c_str() + p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return (double)(utime + stime) / sysconf(_SC_CLK_TCK);
}

static long statusField(const std::string &status, const char *name)
{
    size_t p = status.find(name);
    if (p == std::string::npos)
        return -1;
    return atol(status.c_str() + p + strlen(name));
}

static std::vector<std::string> threadIds(pid_t pid)
{
    std::vector<std::string> ids;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return ids;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            ids.push_back(e->d_name);
    closedir(d);
    std::sort(ids.begin(), ids.end(), [](const std::string &a, const std::string &b) {
        return atol(a.c_str()) < atol(b.c_str());
    });
    return ids;
}

static ProcCpu procCpu(pid_t pid)
{
    ProcCpu c;
    std::string base = "/proc/" + std::to_string(pid);
    c.statSeconds = statCpuSeconds(readFile(base + "/stat"));
    for (const std::string &tid : threadIds(pid)) {
        std::string t = base + "/task/" + tid;
        c.schedSeconds += atof(readFile(t + "/schedstat").c_str()) * 1e-9;
        std::string status = readFile(t + "/status");
        c.switches += statusField(status, "voluntary_ctxt_switches:") +
                      statusField(status, "nonvoluntary_ctxt_switches:");
    }
    return c;
}

static long statusKb(pid_t pid, const char *name)
{
    return statusField(readFile("/proc/" + std::to_string(pid) + "/status"), name);
}

// CPU seconds per thread, named as the kernel knows them, main thread first.
static std::vector<std::pair<std::string, double>> threadCpu(pid_t pid)
{
    std::vector<std::pair<std::string, double>> out;
    std::string base = "/proc/" + std::to_string(pid) + "/task/";
    for (const std::string &tid : threadIds(pid)) {
        std::string stat = readFile(base + tid + "/stat");
        size_t a = stat.find('('), b = stat.rfind(')');
        std::string name = a != std::string::npos && b > a ? stat.substr(a + 1, b - a - 1) : tid;
        out.push_back({name, statCpuSeconds(stat)});
    }
    return out;
}

// ---- the screen ---------------------------------------------------------------

struct TopWindow {
    int x = 0, y = 0, w = 0, h = 0;
    bool mapped = false;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

static Display *dpy;
static Window root;
static int screenW, screenH;
static int damageEventBase;
static Damage rootDamage;
static std::map<Window, TopWindow> windows;  // the root's children, as last reported

// Damage seen since the last resetDamage().
static long damageEvents;
static double damageOnTarget;  // pixels of the target window reported damaged
static double firstDamage = -1, lastDamage = -1;

static XShmSegmentInfo shmInfo;
static XImage *shot;   // the last snapshot, of the rectangle shotRect
static Rect shotRect;

static int lastXError;
static int onXError(Display *, XErrorEvent *e)
{
    lastXError = e->error_code;
    return 0;
}

static void openScreen(void)
{
    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        fail("cannot open the display (DISPLAY=%s)", getenv("DISPLAY") ? getenv("DISPLAY") : "");
    XSetErrorHandler(onXError);
    root = DefaultRootWindow(dpy);
    screenW = DisplayWidth(dpy, DefaultScreen(dpy));
    screenH = DisplayHeight(dpy, DefaultScreen(dpy));
    int damageErrorBase;
    if (!XDamageQueryExtension(dpy, &damageEventBase, &damageErrorBase))
        fail("no DAMAGE extension");
    if (!XShmQueryExtension(dpy))
        fail("no MIT-SHM extension");
    XSelectInput(dpy, root, SubstructureNotifyMask);
    // Raw rectangles: one event per drawing request, nothing merged, so the
    // events can be counted and none needs re-arming.
    rootDamage = XDamageCreate(dpy, root, XDamageReportRawRectangles);

    size_t bytes = (size_t)screenW * screenH * 4;
    shmInfo.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmInfo.shmid < 0)
        fail("shmget: %s", strerror(errno));
    shmInfo.shmaddr = (char *)shmat(shmInfo.shmid, nullptr, 0);
    shmInfo.readOnly = False;
    XShmAttach(dpy, &shmInfo);
    XSync(dpy, False);
    shmctl(shmInfo.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    if (lastXError)
        fail("cannot share memory with the X server");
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

static void resetDamage(void)
{
    damageEvents = 0;
    damageOnTarget = 0;
    firstDamage = lastDamage = -1;
}

static void handleEvent(const XEvent &e, double when)
{
    if (e.type == damageEventBase + XDamageNotify) {
        const XDamageNotifyEvent &d = (const XDamageNotifyEvent &)e;
        damageEvents++;
        if (firstDamage < 0)
            firstDamage = when;
        lastDamage = when;
        Rect t;
        if (target(t)) {
            int x0 = std::max<int>(d.area.x, t.x), y0 = std::max<int>(d.area.y, t.y);
            int x1 = std::min<int>(d.area.x + d.area.width, t.x + t.w);
            int y1 = std::min<int>(d.area.y + d.area.height, t.y + t.h);
            if (x1 > x0 && y1 > y0)
                damageOnTarget += (double)(x1 - x0) * (y1 - y0);
        }
        return;
    }
    switch (e.type) {
    case CreateNotify:
        if (e.xcreatewindow.parent == root) {
            TopWindow &t = windows[e.xcreatewindow.window];
            t.x = e.xcreatewindow.x;
            t.y = e.xcreatewindow.y;
            t.w = e.xcreatewindow.width;
            t.h = e.xcreatewindow.height;
        }
        break;
    case ConfigureNotify:
        if (windows.count(e.xconfigure.window)) {
            TopWindow &t = windows[e.xconfigure.window];
            t.x = e.xconfigure.x;
            t.y = e.xconfigure.y;
            t.w = e.xconfigure.width;
            t.h = e.xconfigure.height;
        }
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
static long handleQueued(double when)
{
    long before = damageEvents;
    while (XEventsQueued(dpy, QueuedAlready) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        handleEvent(e, when);
    }
    return damageEvents - before;
}

// Waits until damage arrives (true) or `until` passes (false), handling
// window events and collecting the child's output on the way.
static bool waitForDamage(double until, Child *c)
{
    long before = damageEvents;
    for (;;) {
        if (dpy) {
            XFlush(dpy);
            if (XEventsQueued(dpy, QueuedAfterReading) > 0)
                handleQueued(now());
        }
        if (damageEvents > before)
            return true;
        double left = until - now();
        if (left <= 0)
            return false;
        struct pollfd fds[2];
        int n = 0;
        if (dpy)
            fds[n++] = {ConnectionNumber(dpy), POLLIN, 0};
        if (c && c->out >= 0)
            fds[n++] = {c->out, POLLIN, 0};
        poll(fds, n, (int)std::ceil(std::min(left, 0.5) * 1000));
        if (c)
            readOutput(*c);
    }
}

// Until no damage for quietSeconds; false if that never happens by `until`.
static bool settle(double quietSeconds, double until, Child *c)
{
    double lastSeen = now();
    for (;;) {
        double quietEnd = lastSeen + quietSeconds;
        if (quietEnd > until)
            return false;
        if (!waitForDamage(quietEnd, c))
            return true;
        lastSeen = now();
    }
}

// Reads the target window's pixels as they are on the screen. Events that
// come in with the reply are older than the pixels, so they are stamped with
// the time the pixels came back.
static bool snapshot(void)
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
            fail("XShmCreateImage failed");
        shotRect = t;
    }
    lastXError = 0;
    if (!XShmGetImage(dpy, root, shot, t.x, t.y, AllPlanes) || lastXError)
        return false;
    handleQueued(now());
    return true;
}

typedef std::vector<uint32_t> Picture;

static Picture copyShot(void)
{
    Picture p;
    p.push_back(shotRect.w);
    p.push_back(shotRect.h);
    for (int y = 0; y < shot->height; y++) {
        const uint32_t *row = (const uint32_t *)(shot->data + (size_t)y * shot->bytes_per_line);
        for (int x = 0; x < shot->width; x++)
            p.push_back(row[x] & 0xffffff);
    }
    return p;
}

static bool shotEquals(const Picture &p)
{
    if (p.size() < 2 || (int)p[0] != shotRect.w || (int)p[1] != shotRect.h)
        return false;
    const uint32_t *want = p.data() + 2;
    for (int y = 0; y < shot->height; y++) {
        const uint32_t *row = (const uint32_t *)(shot->data + (size_t)y * shot->bytes_per_line);
        for (int x = 0; x < shot->width; x++)
            if ((row[x] & 0xffffff) != *want++)
                return false;
    }
    return true;
}

static uint64_t shotHash(void)
{
    uint64_t h = 1469598103934665603ull ^ ((uint64_t)shotRect.w << 32 | shotRect.h);
    for (int y = 0; y < shot->height; y++) {
        const uint32_t *row = (const uint32_t *)(shot->data + (size_t)y * shot->bytes_per_line);
        for (int x = 0; x < shot->width; x++)
            h = (h ^ (row[x] & 0xffffff)) * 1099511628211ull;
    }
    return h;
}

// Until the child's window is up and has been drawn on, then settled.
static void waitForFirstPicture(Child &c, double seconds)
{
    double until = now() + seconds;
    Rect t;
    while (!(target(t) && damageOnTarget > 0)) {
        if (!waitForDamage(std::min(until, now() + 0.2), &c) && now() > until)
            fail("no window with a picture after %.0f s", seconds);
        if (reap(c))
            fail("the program ended before its first picture (status %d): %s", c.status, c.output.c_str());
    }
    if (!settle(opt.quietMs / 1000, until + 10, &c))
        fail("the window never settled");
}

// Until every window of the last program is gone, so the next run starts clean.
static void waitForWindowsGone(double seconds)
{
    double until = now() + seconds;
    while (anyMapped() && now() < until)
        waitForDamage(std::min(until, now() + 0.05), nullptr);
    settle(0.05, now() + 1, nullptr);
}

// ---- what is written to the program -------------------------------------------

// Every picture differs from the one before; the last uses the fixed zeros.
static const float kSets[4][PARAM_COUNT] = {
    {500, 0.9f, 3000, 0.8f},
    {2000, 0.95f, 8000, 0.9f},
    {6000, 0.85f, 500, 0.5f},
    {1200, 0.7f, -1, -1},
};

static std::string parameterLine(const float *set)
{
    char buf[128];
    snprintf(buf, sizeof buf, "%g %g %g %g\n", set[0], set[1], set[2], set[3]);
    return buf;
}

static std::string gnuplotPreamble(void)
{
    std::string s = "set terminal x11 size 640,180 noraise\nset key off\nset tics font ',7'\n$circle << EOD\n";
    char buf[64];
    for (int i = 0; i <= 128; i++) {
        double a = i * kTwoPi / 128;
        snprintf(buf, sizeof buf, "%.6f %.6f\n", cos(a), sin(a));
        s += buf;
    }
    return s + "EOD\n";
}

// The classic way to feed gnuplot: whole text data blocks over the pipe,
// then the plot commands that use them.
static std::string gnuplotUpdate(const float *set)
{
    Coeffs a = poleCoefficients(set[POLE_FREQ], set[POLE_RADIUS]);
    bool fixedZeros = isFixedZeroPair(set[ZERO_FREQ], set[ZERO_RADIUS]);
    Coeffs b = fixedZeros ? fixedZeroCoefficients() : zeroCoefficients(set[ZERO_FREQ], set[ZERO_RADIUS]);
    float response[kTraceSamples];
    impulseResponse(a, b, response);

    std::string s = "$trace << EOD\n";
    char buf[96];
    for (int n = 0; n < kTraceSamples; n++) {
        snprintf(buf, sizeof buf, "%d %.7g\n", n, response[n]);
        s += buf;
    }
    double pa = set[POLE_FREQ] / kSampleRate * kTwoPi, pr = set[POLE_RADIUS];
    snprintf(buf, sizeof buf, "EOD\n$poles << EOD\n%.6f %.6f\n%.6f %.6f\nEOD\n", pr * cos(pa), pr * sin(pa),
             pr * cos(pa), -pr * sin(pa));
    s += buf;
    if (fixedZeros) {
        s += "$zeros << EOD\n1 0\n-1 0\nEOD\n";
    } else {
        double za = set[ZERO_FREQ] / kSampleRate * kTwoPi, zr = set[ZERO_RADIUS];
        snprintf(buf, sizeof buf, "$zeros << EOD\n%.6f %.6f\n%.6f %.6f\nEOD\n", zr * cos(za), zr * sin(za),
                 zr * cos(za), -zr * sin(za));
        s += buf;
    }
    s += "set multiplot\n"
         "set size noratio 0.74,1\nset origin 0,0\n"
         "plot [0:1023] [-6:6] $trace with lines\n"
         "set size ratio -1 0.26,1\nset origin 0.74,0\n"
         "plot [-1.3:1.3] [-1.3:1.3] $circle with lines, $poles with points pt 2 ps 1.5, "
         "$zeros with points pt 6 ps 1.5\n"
         "unset multiplot\n";
    return s;
}

static std::string preamble(void)
{
    return opt.format == "gnuplot" ? gnuplotPreamble() : std::string();
}

static std::string update(const float *set)
{
    return opt.format == "gnuplot" ? gnuplotUpdate(set) : parameterLine(set);
}

// "figure NAME VALUE UNIT" lines a peer prints about itself, passed on.
static void forwardChildFigures(const Child &c)
{
    size_t p = 0;
    while (p < c.output.size()) {
        size_t e = c.output.find('\n', p);
        if (e == std::string::npos)
            e = c.output.size();
        std::string line = c.output.substr(p, e - p);
        char name[128], unit[32];
        double value;
        if (sscanf(line.c_str(), "figure %127s %lf %31s", name, &value, unit) == 3)
            figure(name, value, unit);
        p = e + 1;
    }
}

// ---- latency ------------------------------------------------------------------

// A space bar press and release, sent straight to the program's window.
static bool sendKey(void)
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

static void runLatency(void)
{
    printf("%s: %ld updates, each waiting for its picture\n", opt.label.c_str(), opt.lines);
    fflush(stdout);
    resetDamage();
    // gnuplot opens its window only with a first plot.
    Child c = spawn(opt.command, preamble() + update(kSets[3]));
    waitForFirstPicture(c, 60);
    double quiet = opt.quietMs / 1000;

    // The picture of each set, twice over: a viewer whose picture of a set
    // is not always the same could not be timed this way.
    std::vector<Picture> refs(4);
    for (int round = 0; round < 2; round++) {
        for (int k = 0; k < 4; k++) {
            std::string u = update(kSets[k]);
            writeAll(c.in, u.data(), u.size());
            if (!settle(quiet, now() + 20, &c) || !snapshot())
                fail("the picture of set %d never settled", k);
            if (round == 0)
                refs[k] = copyShot();
            else if (!shotEquals(refs[k]))
                fail("set %d gives a different picture each time", k);
        }
    }
    for (int k = 0; k < 4; k++)
        for (int j = 0; j < k; j++)
            if (refs[k] == refs[j])
                fail("sets %d and %d give the same picture", j, k);

    std::vector<double> latency, events, keyLatency;
    long missed = 0, keysMissed = 0;
    double timeout = opt.timeoutMs / 1000;
    double lastShown = -1;  // when the last picture, a line's or a key's, arrived
    // An isolated line comes after a quiet moment, not hard on the heels of
    // the picture before it; the key press, which is never held, after the
    // same quiet, so that both are measured alike.
    auto quietGap = [&] {
        double gapEnd = lastShown + opt.gapMs / 1000;
        while (lastShown >= 0 && now() < gapEnd)
            waitForDamage(gapEnd, &c);
    };
    for (long i = 0; i < opt.lines; i++) {
        quietGap();
        if (opt.keys) {
            // A key that only asks for a redraw: the same event loop, redraw
            // and swap as a line's, with no reader and no hand-off on the way.
            resetDamage();
            double t0 = now();
            if (!sendKey())
                fail("no window to send a key to");
            if (waitForDamage(t0 + timeout, &c)) {
                keyLatency.push_back((lastDamage - t0) * 1000);
            } else {
                keysMissed++;
            }
            settle(0.002, now() + 1, &c);
            lastShown = lastDamage;
            quietGap();
        }
        int k = (int)(i % 4);
        std::string u = update(kSets[k]);
        resetDamage();
        double t0 = now();
        writeAll(c.in, u.data(), u.size());
        bool shown = false;
        while (!shown && waitForDamage(t0 + timeout, &c))
            shown = snapshot() && shotEquals(refs[k]);
        if (!shown) {
            missed++;
            settle(quiet, now() + 10, &c);
            continue;
        }
        latency.push_back((lastDamage - t0) * 1000);
        events.push_back(damageEvents);
        lastShown = lastDamage;
    }

    figure("latency_median", percentile(latency, 50), "ms");
    figure("latency_p90", percentile(latency, 90), "ms");
    figure("latency_p99", percentile(latency, 99), "ms");
    figure("latency_max", percentile(latency, 100), "ms");
    figure("latency_min", percentile(latency, 0), "ms");
    figure("updates", (double)opt.lines, "lines");
    figure("gap", opt.gapMs, "ms");
    figure("missed_pictures", (double)missed, "lines");
    figure("damage_events_per_update", percentile(events, 50), "events");
    if (opt.keys) {
        figure("key_latency_median", percentile(keyLatency, 50), "ms");
        figure("key_latency_p90", percentile(keyLatency, 90), "ms");
        figure("key_latency_p99", percentile(keyLatency, 99), "ms");
        figure("key_latency_max", percentile(keyLatency, 100), "ms");
        figure("keys_without_picture", (double)keysMissed, "keys");
    }

    endChild(c, opt.quit);
    forwardChildFigures(c);
    waitForWindowsGone(5);
}

// ---- start-up -----------------------------------------------------------------

static void runStartup(void)
{
    printf("%s: exec to picture, %d runs after one warm-up\n", opt.label.c_str(), opt.reps);
    std::string input = preamble() + update(kSets[0]);
    std::vector<double> toDamage, toPicture;
    for (int rep = 0; rep <= opt.reps; rep++) {
        waitForWindowsGone(5);
        resetDamage();
        std::vector<std::pair<double, uint64_t>> seen;
        double t0 = now();
        Child c = spawn(opt.command, input);
        double until = t0 + 60;
        for (;;) {
            // Settled: half a second with no damage after a picture was read.
            if (waitForDamage(std::min(until, now() + 0.5), &c)) {
                if (snapshot())
                    seen.push_back({lastDamage, shotHash()});
            } else if (!seen.empty()) {
                break;
            }
            if (now() > until)
                fail("no settled picture after 60 s");
            if (reap(c))
                fail("the program ended during start-up (status %d): %s", c.status, c.output.c_str());
        }
        uint64_t final = seen.back().second;
        double pictureAt = -1;
        for (auto &s : seen)
            if (s.second == final) {
                pictureAt = s.first;
                break;
            }
        if (rep > 0) {
            toDamage.push_back((firstDamage - t0) * 1000);
            toPicture.push_back((pictureAt - t0) * 1000);
        }
        endChild(c, opt.quit);
    }
    figure("startup_first_damage_median", percentile(toDamage, 50), "ms");
    figure("startup_first_damage_min", percentile(toDamage, 0), "ms");
    figure("startup_picture_median", percentile(toPicture, 50), "ms");
    figure("startup_picture_min", percentile(toPicture, 0), "ms");
    figure("startup_picture_max", percentile(toPicture, 100), "ms");
    waitForWindowsGone(5);
}

// ---- idle ---------------------------------------------------------------------

static void idleSpan(Child &c, const char *name, double seconds)
{
    ProcCpu a = procCpu(c.pid);
    resetDamage();
    double t0 = now();
    while (now() < t0 + seconds)
        waitForDamage(t0 + seconds, &c);
    double span = now() - t0;
    ProcCpu b = procCpu(c.pid);
    std::string n = name;
    figure((n + "_cpu_stat").c_str(), (b.statSeconds - a.statSeconds) / span * 100, "%core");
    figure((n + "_cpu_schedstat").c_str(), (b.schedSeconds - a.schedSeconds) / span * 100, "%core");
    figure((n + "_wakeups").c_str(), (b.switches - a.switches) / span, "switches/s");
    figure((n + "_pictures").c_str(), damageOnTarget / ((double)shotRect.w * shotRect.h), "pictures");
    figure((n + "_seconds").c_str(), span, "s");
}

static void runIdle(void)
{
    printf("%s: idle, %.0f s with standard input open, then %.0f s after its end\n", opt.label.c_str(), 10.0,
           10.0);
    resetDamage();
    Child c = spawn(opt.command, "");
    waitForFirstPicture(c, 60);
    snapshot();  // fixes shotRect for the picture count
    settle(1.0, now() + 10, &c);
    idleSpan(c, "idle_open", 10);
    closeInput(c);
    settle(1.0, now() + 10, &c);
    if (reap(c))
        fail("the program ended at the end of its input");
    idleSpan(c, "idle_closed", 10);
    // With its input gone nothing can ask it to leave but a signal.
    kill(c.pid, SIGTERM);
    endChild(c, "");
    waitForWindowsGone(5);
}

// ---- stream -------------------------------------------------------------------

static const char kEndMark[] = "/polezo-probe: end of stream\n";

// Distinct lines, about 22 bytes each, all stable filters; the last is fixed
// so a run that shows only it can be compared with the end of the stream.
static std::string streamText(long lines, std::string &lastLine)
{
    std::string s;
    s.reserve(lines * 24 + 64);
    char buf[64];
    for (long i = 0; i < lines - 1; i++) {
        snprintf(buf, sizeof buf, "%ld %.2f %ld %.2f\n", 100 + (i * 37) % 20000, 0.5 + (i % 45) * 0.01,
                 (i * 53) % 20000, 0.3 + (i % 50) * 0.01);
        s += buf;
    }
    lastLine = "4321 0.93 9876 0.77\n";
    s += lastLine;
    return s;
}

static void runStream(void)
{
    printf("%s: %ld lines as fast as the pipe takes them\n", opt.label.c_str(), opt.lines);
    std::string lastLine;
    std::string text = streamText(opt.lines, lastLine) + kEndMark;

    resetDamage();
    Child c = spawn(opt.command, "");
    if (opt.window) {
        waitForFirstPicture(c, 60);
        snapshot();
    } else {
        usleep(100000);  // let it reach its first read
    }
    ProcCpu cpu0 = procCpu(c.pid);
    auto threads0 = threadCpu(c.pid);
    resetDamage();

    double t0 = now();
    std::atomic<bool> written{false};
    std::thread writer([&] {
        writeAll(c.in, text.data(), text.size());
        written = true;
    });
    double until = t0 + 240;
    double t1 = -1;
    while (t1 < 0) {
        waitForDamage(std::min(until, now() + 0.05), &c);
        // Stamped as it was read: the wait above only ends on damage.
        if (c.output.find(kEndMark) != std::string::npos)
            t1 = c.outputAt;
        else if (now() > until || reap(c))
            break;
    }
    if (t1 < 0) {
        kill(c.pid, SIGKILL);
        writer.join();
        fail("the end of the stream never came back");
    }
    writer.join();
    double wall = t1 - t0;

    bool lastShown = true;
    Picture endPicture;
    double lastPictureAfter = 0;
    if (opt.window) {
        settle(0.3, now() + 10, &c);
        // The end mark follows the last line, so the reader had handed that
        // line's set over by the time the mark came back; the last damage is
        // its picture (checked below), or it came before the mark.
        lastPictureAfter = std::max(0.0, lastDamage - t1) * 1000;
        if (!snapshot())
            fail("no window at the end of the stream");
        endPicture = copyShot();
    }
    ProcCpu cpu1 = procCpu(c.pid);
    auto threads1 = threadCpu(c.pid);
    long hwmKb = statusKb(c.pid, "VmHWM:");
    double pictures = opt.window ? damageOnTarget / ((double)shotRect.w * shotRect.h) : 0;
    endChild(c, "Exit");
    bool cleanExit = WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;

    if (opt.window) {
        // The same program showing only the last line.
        waitForWindowsGone(5);
        resetDamage();
        Child ref = spawn(opt.command, lastLine);
        waitForFirstPicture(ref, 60);
        settle(0.3, now() + 10, &ref);
        lastShown = snapshot() && shotEquals(endPicture);
        endChild(ref, "Exit");
        waitForWindowsGone(5);
    }

    figure("lines", (double)opt.lines, "lines");
    figure("wall", wall, "s");
    figure("lines_per_s", opt.lines / wall, "lines/s");
    figure("bytes_per_s", text.size() / wall / 1e6, "MB/s");
    if (opt.window) {
        figure("pictures_drawn", pictures, "pictures");
        figure("pictures_per_s", pictures / wall, "pictures/s");
        figure("last_line_shown", lastShown ? 1 : 0, "yes=1");
        figure("last_picture_after_end", lastPictureAfter, "ms");
    }
    figure("cpu", cpu1.statSeconds - cpu0.statSeconds, "s");
    figure("cpu_per_wall", (cpu1.schedSeconds - cpu0.schedSeconds) / wall * 100, "%core");
    // The main thread alone, then the others summed by name (llvmpipe's
    // rasterisers, and the reader, which carries the program's name).
    std::map<std::string, std::pair<int, double>> byName;
    for (size_t i = 0; i < threads1.size(); i++) {
        double before = i < threads0.size() ? threads0[i].second : 0;
        std::string name = threads1[i].first;
        if (i == 0) {
            name = "main";
        } else {
            while (!name.empty() && !isalpha((unsigned char)name.back()))
                name.pop_back();
            for (char &ch : name)
                if (!isalnum((unsigned char)ch))
                    ch = '_';
            name = "others_" + name;
        }
        byName[name].first++;
        byName[name].second += threads1[i].second - before;
    }
    for (auto &kv : byName) {
        figure(("cpu_" + kv.first).c_str(), kv.second.second, "s");
        if (kv.first != "main")
            figure(("threads_" + kv.first).c_str(), kv.second.first, "threads");
    }
    figure("vm_hwm", hwmKb / 1024.0, "MiB");
    figure("ru_maxrss", c.usage.ru_maxrss / 1024.0, "MiB");
    figure("clean_exit", cleanExit ? 1 : 0, "yes=1");
}

// ---- main ---------------------------------------------------------------------

static void usage(void)
{
    fprintf(stderr,
            "usage: polezo_probe latency|startup|idle|stream [--format lines|gnuplot] [--lines N]\n"
            "         [--reps N] [--label L] [--record FILE] [--quit TEXT] [--quiet-ms MS]\n"
            "         [--timeout-ms MS] [--gap-ms MS] [--no-window] [--keys] -- COMMAND [ARGS...]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    opt.mode = argv[1];
    int i = 2;
    for (; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--") {
            i++;
            break;
        } else if (a == "--format") {
            opt.format = value();
        } else if (a == "--lines") {
            opt.lines = atol(value().c_str());
        } else if (a == "--reps") {
            opt.reps = atoi(value().c_str());
        } else if (a == "--label") {
            opt.label = value();
        } else if (a == "--record") {
            opt.record = value();
        } else if (a == "--quit") {
            opt.quit = value();
        } else if (a == "--quiet-ms") {
            opt.quietMs = atof(value().c_str());
        } else if (a == "--timeout-ms") {
            opt.timeoutMs = atof(value().c_str());
        } else if (a == "--gap-ms") {
            opt.gapMs = atof(value().c_str());
        } else if (a == "--keys") {
            opt.keys = true;
        } else if (a == "--no-window") {
            opt.window = false;
        } else {
            usage();
        }
    }
    for (; i < argc; i++)
        opt.command.push_back(argv[i]);
    if (opt.command.empty())
        usage();
    if (!opt.record.empty() && !(recordFile = fopen(opt.record.c_str(), "a")))
        fail("cannot open %s", opt.record.c_str());

    signal(SIGPIPE, SIG_IGN);
    if (opt.mode != "stream" || opt.window)
        openScreen();

    if (opt.mode == "latency")
        runLatency();
    else if (opt.mode == "startup")
        runStartup();
    else if (opt.mode == "idle")
        runIdle();
    else if (opt.mode == "stream")
        runStream();
    else
        usage();
    return 0;
}
