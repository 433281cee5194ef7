// polezo_panel_probe: measures polezo-panel from outside, the way its user
// sees it, on the display in $DISPLAY (scripts/bench.sh runs its own Xvfb).
//
//   startup  exec of polezo-panel to both windows showing the starting
//            picture, against exec of Polezo to its window showing the same
//            line, alternating in the same run
//   idle     CPU time and wake-ups of a waiting panel and its viewer
//   drag     the pole frequency slider dragged with XTest at 100 motion
//            events per second: event to the viewer's picture of it, and
//            the last motion to the picture of the panel's final line
//
// A picture counts as shown once the viewer's window equals, pixel for
// pixel, the picture the line gives (tests/e2e/scene.h). For the drag the
// panel runs polezo_panel_relay as its viewer, which runs the real Polezo
// and notes every line it passes on; XDamage says when the viewer's window
// changed, and each change is read back at once and matched afterwards.
// Every wait is bounded and every child is ended by its own PID.
#include "bench_clock.h"
#include "harness.h"
#include "panel_args.h"
#include "panel_layout.h"
#include "scales.h"
#include "scene.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// ---- options and figures ------------------------------------------------------

static std::string panelPath, polezoPath, relayPath, recordPath;
static int startupReps = 10, dragRuns = 5, dragEvents = 200;
static double idleSeconds = 10;
static FILE *recordFile;

static void figure(const char *name, double value, const char *unit)
{
    printf("  %-44s %12.6g %s\n", name, value, unit);
    fflush(stdout);
    if (recordFile)
        fprintf(recordFile, "panel.%s %.9g %s\n", name, value, unit);
}

static const Params kStart = {kStartSection.poleHz, kStartSection.poleRadius, kStartSection.zeroHz,
                              kStartSection.zeroRadius};

static std::vector<std::string> displayEnv()
{
    const char *d = getenv("DISPLAY");
    return {std::string("DISPLAY=") + (d ? d : ""), "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"};
}

// ---- windows and pictures ----------------------------------------------------

static WindowId titled(XSession &x, const char *title)
{
    for (WindowId w : x.viewableTopLevels())
        if (x.title(w) == title)
            return w;
    return 0;
}

// A grab straight from XGetImage, faster than the tests' pixel-by-pixel one.
static bool fastGrab(Display *d, WindowId w, int width, int height, Image *image)
{
    XImage *xi = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!xi)
        return false;
    image->width = width;
    image->height = height;
    image->pixels.resize((size_t)width * height);
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++) {
            unsigned long p = xi->bits_per_pixel == 32 ? ((uint32_t *)(xi->data + row * xi->bytes_per_line))[col]
                                                        : XGetPixel(xi, col, row);
            image->pixels[(size_t)row * width + col] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p};
        }
    XDestroyImage(xi);
    return true;
}

static bool viewerShows(XSession &x, WindowId w, const Scene &scene)
{
    Image image;
    return fastGrab(x.dpy(), w, 640, 180, &image) && pictureMismatches(image, scene, 1).empty();
}

// The panel has drawn once its plot's white field is up.
static bool panelDrawn(XSession &x, WindowId w)
{
    Image image;
    if (!fastGrab(x.dpy(), w, kPanelW, kPanelH, &image))
        return false;
    const Rgb &c = image.at(kPlotX + kPlotW / 2, kPlotY + 40);
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// ---- start-up ------------------------------------------------------------------

static double polezoStartup(XSession &x)
{
    Child polezo;
    std::string error, line = "1000 0.98 6000 1\n";
    double t0 = now();
    if (!polezo.start({polezoPath}, displayEnv(), &error))
        return NAN;
    polezo.write(line);
    Scene scene = expectedScene(kStart);
    double shown = NAN;
    Deadline deadline(kStartMs);
    while (!deadline.passed()) {
        WindowId w = titled(x, "OS X GL Quorin");
        if (w && viewerShows(x, w, scene)) {
            shown = now() - t0;
            break;
        }
        sleepMs(1);
    }
    polezo.write("Exit\n");
    int status;
    if (!polezo.waitExit(Deadline(kExitMs), &status))
        polezo.kill();
    return shown;
}

// From exec to both windows up and drawn; the panel is left running in *child.
static double panelStartup(XSession &x, Child *panel, const std::vector<std::string> &extraArgs,
                           const std::vector<std::string> &extraEnv, WindowId *viewer)
{
    std::string error;
    std::vector<std::string> argv = {panelPath};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> env = displayEnv();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Scene scene = expectedScene(kStart);
    double t0 = now();
    if (!panel->start(argv, env, &error))
        return NAN;
    bool panelUp = false, viewerUp = false;
    Deadline deadline(kStartMs);
    while (!deadline.passed() && !(panelUp && viewerUp)) {
        if (!panelUp) {
            WindowId p = titled(x, "Polezo panel");
            panelUp = p && panelDrawn(x, p);
        }
        if (!viewerUp) {
            *viewer = titled(x, "OS X GL Quorin");
            viewerUp = *viewer && viewerShows(x, *viewer, scene);
        }
        if (!(panelUp && viewerUp))
            sleepMs(1);
    }
    return panelUp && viewerUp ? now() - t0 : NAN;
}

static void closePanel(Child *panel)
{
    kill(panel->pid(), SIGTERM);
    int status;
    if (!panel->waitExit(Deadline(kExitMs), &status))
        panel->kill();
}

// ---- idle -----------------------------------------------------------------------

struct Usage {
    double cpu;      // seconds
    long wakeups;    // context switches
};

static Usage usageOf(pid_t pid)
{
    Usage u = {NAN, -1};
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos)
        return u;
    std::istringstream fields(s.substr(close + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; i++) {
        if (i == 14)
            utime = strtoul(f.c_str(), nullptr, 10);
        if (i == 15)
            stime = strtoul(f.c_str(), nullptr, 10);
    }
    u.cpu = (double)(utime + stime) / sysconf(_SC_CLK_TCK);
    // Threads each have their own count: add them all.
    u.wakeups = 0;
    std::string taskDir = "/proc/" + std::to_string(pid) + "/task/";
    for (int tid = pid; tid < pid + 64; tid++) {
        std::ifstream status(taskDir + std::to_string(tid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0 ||
                line.compare(0, 27, "nonvoluntary_ctxt_switches:") == 0)
                u.wakeups += atol(line.substr(line.find(':') + 1).c_str());
    }
    return u;
}

static pid_t childOf(pid_t parent)
{
    for (int attempt = 0; attempt < 200; attempt++) {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
        pid_t pid = 0;
        if (children >> pid && pid > 0)
            return pid;
        sleepMs(10);
    }
    return -1;
}

// ---- drag -----------------------------------------------------------------------

struct Sent {
    double t;
    Params p;
};

static std::vector<Sent> readRelayLog(const std::string &path)
{
    std::vector<Sent> sent;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        Sent s;
        if (sscanf(line.c_str(), "%lf %f %f %f %f", &s.t, &s.p.poleFreq, &s.p.poleRadius, &s.p.zeroFreq,
                   &s.p.zeroRadius) == 5)
            sent.push_back(s);
    }
    return sent;
}

// A frame kept small: each pixel as the shade it has (or none of them).
struct Frame {
    double t;
    int run;
    std::vector<uint8_t> shade;  // 0 black, 1 grey, 2 white, 3 other
};

static Rgb kShadeColor[4] = {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {255, 0, 0}};

static void keepFrame(const Image &image, double t, int run, std::vector<Frame> *frames)
{
    Frame f = {t, run, std::vector<uint8_t>(image.pixels.size())};
    for (size_t i = 0; i < image.pixels.size(); i++) {
        const Rgb &c = image.pixels[i];
        uint8_t s = isShade(c, BLACK) ? 0 : isShade(c, WHITE) ? 2 : isShade(c, GREY) ? 1 : 3;
        if (s == 1)
            kShadeColor[1] = c;
        f.shade[i] = s;
    }
    frames->push_back(std::move(f));
}

static Image frameImage(const Frame &f)
{
    Image image;
    image.width = 640;
    image.height = 180;
    image.pixels.resize(f.shade.size());
    for (size_t i = 0; i < f.shade.size(); i++)
        image.pixels[i] = kShadeColor[f.shade[i]];
    return image;
}

static void motion(Display *d, int x, int y)
{
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

static int runDrag(XSession &x)
{
    char logPath[] = "/tmp/polezo_panel_relay_XXXXXX";
    int fd = mkstemp(logPath);
    if (fd < 0)
        return 1;
    close(fd);
    Child panel;
    WindowId viewer = 0;
    double started = panelStartup(x, &panel, {"--viewer", relayPath},
                                  {"POLEZO_RELAY_TARGET=" + polezoPath, std::string("POLEZO_RELAY_LOG=") + logPath},
                                  &viewer);
    if (std::isnan(started)) {
        fprintf(stderr, "panel_probe drag: the panel and its viewer did not come up\n");
        closePanel(&panel);
        return 1;
    }
    Display *d = x.dpy();
    int damageEvent, damageError;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        fprintf(stderr, "panel_probe drag: no XDamage\n");
        closePanel(&panel);
        return 1;
    }
    Damage damage = XDamageCreate(d, viewer, XDamageReportNonEmpty);
    XSync(d, False);

    std::vector<Frame> frames;
    std::vector<std::vector<double>> motionTimes(dragRuns);
    const int y = kPanelY + controlRowY(0) + kRowH / 2;
    int x0 = kPanelX + kSliderX + 10 + (int)((kSliderW - 20) * 0.2);
    auto watch = [&](double until, int run) {
        for (;;) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == damageEvent + XDamageNotify) {
                    double t = now();
                    XDamageSubtract(d, damage, 0, 0);
                    Image image;
                    if (fastGrab(d, viewer, 640, 180, &image))
                        keepFrame(image, t, run, &frames);
                }
            }
            double left = until - now();
            if (left <= 0)
                return;
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, (int)ceil(left * 1000));
        }
    };
    for (int run = 0; run < dragRuns; run++) {
        int dir = run % 2 == 0 ? 1 : -1;
        motion(d, x0, y);
        watch(now() + 0.05, run);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XFlush(d);
        watch(now() + 0.3, run);
        double t = now();
        for (int i = 1; i <= dragEvents; i++) {
            double at = t + i * 0.010;
            watch(at, run);
            motionTimes[run].push_back(now());
            motion(d, x0 + dir * i, y);
        }
        watch(now() + 0.01, run);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        watch(now() + 0.4, run);
        x0 += dir * dragEvents;
    }
    XDamageDestroy(d, damage);
    closePanel(&panel);

    // Which line each frame shows, and so when each motion's line was first on screen.
    std::vector<Sent> sent = readRelayLog(logPath);
    unlink(logPath);
    std::map<size_t, Scene> scenes;
    auto shows = [&](const Frame &f, size_t k) {
        if (!scenes.count(k))
            scenes[k] = expectedScene(sent[k].p);
        return pictureMismatches(frameImage(f), scenes[k], 1).empty();
    };
    std::vector<double> latencies, finals, panelShare;
    int matched = 0, exactRuns = 0;
    double lastMotionAll = 0, firstMotionAll = 1e300;
    size_t framesInDrags = 0;
    for (int run = 0; run < dragRuns; run++) {
        const std::vector<double> &mt = motionTimes[run];
        double begin = mt.front(), end = mt.back();
        firstMotionAll = std::min(firstMotionAll, begin);
        lastMotionAll = end;
        // The lines this run's motions caused: those after its first motion.
        std::vector<size_t> lines;
        for (size_t k = 0; k < sent.size(); k++)
            if (sent[k].t >= begin && sent[k].t < end + 0.4)
                lines.push_back(k);
        bool exact = lines.size() == mt.size();
        exactRuns += exact;
        // Line index of each motion: one each when the counts agree, else the
        // first line to arrive after it.
        std::vector<size_t> lineOf(mt.size());
        for (size_t i = 0; i < mt.size(); i++) {
            if (exact) {
                lineOf[i] = lines[i];
            } else {
                lineOf[i] = sent.size();
                for (size_t k : lines)
                    if (sent[k].t >= mt[i]) {
                        lineOf[i] = k;
                        break;
                    }
            }
            if (lineOf[i] < sent.size())
                panelShare.push_back((sent[lineOf[i]].t - mt[i]) * 1e3);
        }
        // Each frame of the run matched against the lines sent before it, newest first.
        std::vector<std::pair<double, size_t>> shown;  // frame time, line
        for (const Frame &f : frames) {
            if (f.run != run)
                continue;
            framesInDrags += f.t >= begin && f.t <= end;
            size_t newest = 0;
            bool any = false;
            for (size_t k = 0; k < sent.size() && sent[k].t <= f.t; k++) {
                newest = k;
                any = true;
            }
            if (!any)
                continue;
            for (size_t back = 0; back < 12 && back <= newest; back++)
                if (shows(f, newest - back)) {
                    shown.push_back({f.t, newest - back});
                    matched++;
                    break;
                }
        }
        for (size_t i = 0; i < mt.size(); i++) {
            if (lineOf[i] >= sent.size())
                continue;
            for (const auto &s : shown)
                if (s.second >= lineOf[i] && s.first >= mt[i]) {
                    latencies.push_back((s.first - mt[i]) * 1e3);
                    break;
                }
        }
        // The final state: the last line of the run, on screen.
        double final = NAN;
        if (!lines.empty())
            for (const auto &s : shown)
                if (s.second == lines.back()) {
                    final = (s.first - end) * 1e3;
                    break;
                }
        finals.push_back(final);
    }

    figure("drag.motion_events", (double)dragRuns * dragEvents, "events");
    figure("drag.motion_rate", dragEvents / (motionTimes[0].back() - motionTimes[0].front()) , "events/s");
    figure("drag.lines_sent", (double)sent.size(), "lines");
    figure("drag.runs_one_line_per_motion", exactRuns, "runs");
    figure("drag.frames_seen", (double)frames.size(), "frames");
    figure("drag.frames_matched", matched, "frames");
    figure("drag.viewer_frame_rate", framesInDrags / (dragRuns * (dragEvents - 1) * 0.010), "frames/s");
    figure("drag.motion_to_line_median", percentile(panelShare, 50), "ms");
    figure("drag.latency_pictures", (double)latencies.size(), "motions");
    figure("drag.latency_median", percentile(latencies, 50), "ms");
    figure("drag.latency_p90", percentile(latencies, 90), "ms");
    figure("drag.latency_max", percentile(latencies, 100), "ms");
    int finalShown = 0;
    double finalMax = 0;
    for (double f : finals)
        if (!std::isnan(f)) {
            finalShown++;
            finalMax = std::max(finalMax, f);
        }
    figure("drag.final_state_shown", finalShown, "runs");
    figure("drag.final_state_max", finalShown ? finalMax : NAN, "ms");
    figure("drag.final_state_median", percentile(finals, 50), "ms");
    (void)firstMotionAll;
    (void)lastMotionAll;
    return 0;
}

// ---- main ------------------------------------------------------------------------

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--panel")
            panelPath = v;
        else if (a == "--polezo")
            polezoPath = v;
        else if (a == "--relay")
            relayPath = v;
        else if (a == "--record")
            recordPath = v;
        else if (a == "--reps")
            startupReps = atoi(v.c_str());
        else if (a == "--runs")
            dragRuns = atoi(v.c_str());
        else if (a == "--idle")
            idleSeconds = atof(v.c_str());
    }
    if (panelPath.empty() || polezoPath.empty() || relayPath.empty()) {
        fprintf(stderr, "usage: %s --panel PATH --polezo PATH --relay PATH [--record FILE] [--reps N] [--runs N] "
                        "[--idle S]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    if (!recordPath.empty())
        recordFile = fopen(recordPath.c_str(), "a");
    XSession x;
    std::string error;
    const char *display = getenv("DISPLAY");
    if (!display || !x.open(display, &error)) {
        fprintf(stderr, "panel_probe: no display: %s\n", error.c_str());
        return 1;
    }

    printf("-- start-up: exec to the starting picture, alternating\n");
    std::vector<double> polezoMs, panelMs;
    for (int rep = 0; rep < startupReps; rep++) {
        polezoMs.push_back(polezoStartup(x) * 1e3);
        Child panel;
        WindowId viewer;
        panelMs.push_back(panelStartup(x, &panel, {}, {}, &viewer) * 1e3);
        closePanel(&panel);
    }
    double polezoMedian = percentile(polezoMs, 50), panelMedian = percentile(panelMs, 50);
    figure("startup.polezo_median", polezoMedian, "ms");
    figure("startup.panel_and_viewer_median", panelMedian, "ms");
    figure("startup.panel_and_viewer_max", percentile(panelMs, 100), "ms");
    figure("startup.ratio", panelMedian / polezoMedian, "x");

    printf("-- idle: %.0f s with nothing to do\n", idleSeconds);
    {
        Child panel;
        WindowId viewer;
        if (!std::isnan(panelStartup(x, &panel, {}, {}, &viewer))) {
            pid_t viewerPid = childOf(panel.pid());
            sleepMs(500);  // the last expose and the pipe's first line behind us
            Usage p0 = usageOf(panel.pid()), v0 = usageOf(viewerPid);
            double t0 = now();
            sleepMs((int)(idleSeconds * 1000));
            Usage p1 = usageOf(panel.pid()), v1 = usageOf(viewerPid);
            double dt = now() - t0;
            figure("idle.panel_cpu", (p1.cpu - p0.cpu) / dt * 100, "% of a core");
            figure("idle.panel_wakeups", (p1.wakeups - p0.wakeups) / dt, "/s");
            figure("idle.viewer_cpu", (v1.cpu - v0.cpu) / dt * 100, "% of a core");
            figure("idle.viewer_wakeups", (v1.wakeups - v0.wakeups) / dt, "/s");
        }
        closePanel(&panel);
    }

    printf("-- drag: %d runs of %d motion events, 10 ms apart\n", dragRuns, dragEvents);
    return runDrag(x);
}
