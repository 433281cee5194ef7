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
//   zdrag    with --zplane-pole X,Y: the upper pole mark of the z-plane,
//            at X,Y in the panel's window at its start, dragged the same way;
//            --zplane-pole start finds it from the layout and the start line
//   rates    with --rates 48000,96000: both drags again with the panel at
//            each rate, its start given as the same line, so the viewer's
//            pictures are the same and the path through the rate's
//            conversions is what differs
//
// A picture counts as shown once the viewer's window equals, pixel for
// pixel, the picture the line gives (tests/e2e/scene.h); panel_drag.h says
// how each is matched to its motion. Every wait is bounded and every child
// is ended by its own PID.
#include "bench_clock.h"
#include "figures.h"
#include "panel_drag.h"
#include "panel_layout.h"
#include "panel_args.h"
#include "panel_session.h"
#include "proc_sample.h"
#include "zplane_view.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---- variables ------------------------------------------------------------------

static std::string recordPath;
static int startupReps = 10;
static double idleSeconds = 10;
static DragPath sliderDrag;  // along the pole frequency slider
static DragPath zplaneDrag;  // the upper pole mark, leftwards first
static bool zplaneGiven;     // --zplane-pole was given
static std::vector<std::string> rates;  // --rates: the panel's rates to drag at besides 44100 Hz

// ---- the steps ------------------------------------------------------------------

static void runStartup(XSession &x)
{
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
}

static void runIdle(XSession &x)
{
    printf("-- idle: %.0f s with nothing to do\n", idleSeconds);
    Child panel;
    WindowId viewer;
    if (!std::isnan(panelStartup(x, &panel, {}, {}, &viewer))) {
        pid_t viewerPid = childOf(panel.pid());
        sleepMs(500);  // the last expose and the pipe's first line behind us
        ProcCpu p0 = procCpu(panel.pid()), v0 = procCpu(viewerPid);
        double t0 = now();
        sleepMs((int)(idleSeconds * 1000));
        ProcCpu p1 = procCpu(panel.pid()), v1 = procCpu(viewerPid);
        double dt = now() - t0;
        figure("idle.panel_cpu", (p1.statSeconds - p0.statSeconds) / dt * 100, "% of a core");
        figure("idle.panel_wakeups", (double)(p1.switches - p0.switches) / dt, "/s");
        figure("idle.viewer_cpu", (v1.statSeconds - v0.statSeconds) / dt * 100, "% of a core");
        figure("idle.viewer_wakeups", (double)(v1.switches - v0.switches) / dt, "/s");
    }
    closePanel(&panel);
}

// ---- main -----------------------------------------------------------------------

static void usage(const char *argv0)
{
    fprintf(stderr, "usage: %s --panel PATH --polezo PATH --relay PATH [--record FILE] [--reps N] [--runs N] "
                    "[--idle S] [--zplane-pole X,Y | --zplane-pole start]\n", argv0);
    exit(2);
}

int main(int argc, char **argv)
{
    // A fifth of the way along the slider, in its row's middle.
    sliderDrag.x = kPanelX + kSliderX + 10 + (int)((kSliderW - 20) * 0.2);
    sliderDrag.y = kPanelY + controlRowY(0) + kRowH / 2;
    zplaneDrag.dx = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--panel")
            gPanelPath = v;
        else if (a == "--polezo")
            gPolezoPath = v;
        else if (a == "--relay")
            gRelayPath = v;
        else if (a == "--record")
            recordPath = v;
        else if (a == "--reps")
            startupReps = atoi(v.c_str());
        else if (a == "--runs")
            sliderDrag.runs = zplaneDrag.runs = atoi(v.c_str());
        else if (a == "--idle")
            idleSeconds = atof(v.c_str());
        else if (a == "--rates") {
            for (size_t at = 0; at <= v.size();) {
                size_t end = v.find(',', at);
                end = end == std::string::npos ? v.size() : end;
                if (end > at)
                    rates.push_back(v.substr(at, end - at));
                at = end + 1;
            }
        }
        else if (a == "--zplane-pole" && v == "start") {
            // Where the whole view draws the start line's upper pole.
            ZView whole = wholeView(kZPlaneX, kZPlaneY, kZPlaneW, kZPlaneH);
            PixelPoint pole = pixelOf(whole, markPoint(polePlace(kStartSection), 0));
            zplaneDrag.x = (int)lround(pole.x);
            zplaneDrag.y = (int)lround(pole.y);
            zplaneGiven = true;
        } else if (a == "--zplane-pole" && sscanf(v.c_str(), "%d,%d", &zplaneDrag.x, &zplaneDrag.y) == 2)
            zplaneGiven = true;
        else
            usage(argv[0]);
    }
    if (gPanelPath.empty() || gPolezoPath.empty() || gRelayPath.empty())
        usage(argv[0]);
    signal(SIGPIPE, SIG_IGN);
    if (!openFigures("panel", recordPath)) {
        fprintf(stderr, "panel_probe: cannot open %s\n", recordPath.c_str());
        return 1;
    }
    XSession x;
    std::string error;
    const char *display = getenv("DISPLAY");
    if (!display || !x.open(display, &error)) {
        fprintf(stderr, "panel_probe: no display: %s\n", error.c_str());
        return 1;
    }

    runStartup(x);
    runIdle(x);
    printf("-- drag: %d runs of %d motion events, 10 ms apart\n", sliderDrag.runs, sliderDrag.events);
    int status = measurePanelDrag(x, sliderDrag, "drag");
    if (zplaneGiven) {
        printf("-- z-plane drag: %d runs of %d motion events, 10 ms apart\n", zplaneDrag.runs, zplaneDrag.events);
        zplaneDrag.x += kPanelX;
        zplaneDrag.y += kPanelY;
        status |= measurePanelDrag(x, zplaneDrag, "zdrag");
    }
    char start[128];
    formatSectionLine(kStartSection, start, sizeof start);
    start[strcspn(start, "\n")] = 0;
    for (const std::string &fs : rates) {
        printf("-- drag at %s Hz, the start given as \"%s\"\n", fs.c_str(), start);
        status |= measurePanelDrag(x, sliderDrag, "drag_" + fs, {"--fs", fs, start});
        if (zplaneGiven)
            status |= measurePanelDrag(x, zplaneDrag, "zdrag_" + fs, {"--fs", fs, start});
    }
    return status;
}
