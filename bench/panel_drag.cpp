#include "panel_drag.h"

#include "bench_clock.h"
#include "figures.h"
#include "panel_session.h"
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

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

// The drag as it happened: when each motion went, the viewer's frames, and
// the lines the relay passed on.
struct DragCapture {
    std::vector<std::vector<double>> motionTimes;
    std::vector<Frame> frames;
    std::vector<Sent> sent;
};

// Starts the panel with the relay as its viewer, drags, and closes it; false
// (said) if the panel did not come up or the server has no DAMAGE.
static bool captureDrag(XSession &x, const DragPath &path, const std::string &prefix,
                        const std::vector<std::string> &extraArgs, DragCapture *c)
{
    char logPath[] = "/tmp/polezo_panel_relay_XXXXXX";
    int fd = mkstemp(logPath);
    if (fd < 0)
        return false;
    close(fd);
    Child panel;
    WindowId viewer = 0;
    std::vector<std::string> args = {"--viewer", gRelayPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    double started = panelStartup(x, &panel, args,
                                  {"POLEZO_RELAY_TARGET=" + gPolezoPath, std::string("POLEZO_RELAY_LOG=") + logPath},
                                  &viewer);
    if (std::isnan(started)) {
        fprintf(stderr, "panel_probe %s: the panel and its viewer did not come up\n", prefix.c_str());
        closePanel(&panel);
        unlink(logPath);
        return false;
    }
    bool ok;
    c->motionTimes = dragPointer(x.dpy(), viewer, path, [&](double t, int run) {
        Image image;
        if (fastGrab(x.dpy(), viewer, 640, 180, &image))
            keepFrame(image, t, run, &c->frames);
    }, &ok);
    closePanel(&panel);
    c->sent = readRelayLog(logPath);
    unlink(logPath);
    if (!ok) {
        fprintf(stderr, "panel_probe %s: no XDamage\n", prefix.c_str());
        return false;
    }
    return true;
}

// What the frames showed, over all the runs.
struct DragMatch {
    DragLatencies shown;
    std::vector<double> panelShare;  // motion -> its line on the viewer's pipe, ms
    int matched = 0, exactRuns = 0;
    size_t framesInDrags = 0;
};

// Which line each frame of one run shows, and so when each motion's line
// was first on screen, and the run's last line.
static void matchRun(const DragCapture &c, int run, const std::function<bool(const Frame &, size_t)> &shows,
                     DragMatch *m)
{
    const std::vector<Sent> &sent = c.sent;
    const std::vector<double> &mt = c.motionTimes[run];
    double begin = mt.front(), end = mt.back();
    // The lines this run's motions caused: those after its first motion.
    std::vector<size_t> lines;
    for (size_t k = 0; k < sent.size(); k++)
        if (sent[k].t >= begin && sent[k].t < end + 0.4)
            lines.push_back(k);
    bool exact = lines.size() == mt.size();
    m->exactRuns += exact;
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
            m->panelShare.push_back((sent[lineOf[i]].t - mt[i]) * 1e3);
    }
    // Each frame of the run matched against the lines sent before it, newest first.
    std::vector<std::pair<double, size_t>> shown;  // frame time, line
    for (const Frame &f : c.frames) {
        if (f.run != run)
            continue;
        m->framesInDrags += f.t >= begin && f.t <= end;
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
                m->matched++;
                break;
            }
    }
    for (size_t i = 0; i < mt.size(); i++) {
        if (lineOf[i] >= sent.size())
            continue;
        for (const auto &s : shown)
            if (s.second >= lineOf[i] && s.first >= mt[i]) {
                m->shown.latencies.push_back((s.first - mt[i]) * 1e3);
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
    m->shown.finals.push_back(final);
}

int measurePanelDrag(XSession &x, const DragPath &path, const std::string &prefix,
                     const std::vector<std::string> &extraArgs)
{
    DragCapture c;
    if (!captureDrag(x, path, prefix, extraArgs, &c))
        return 1;
    std::map<size_t, Scene> scenes;
    auto shows = [&](const Frame &f, size_t k) {
        if (!scenes.count(k))
            scenes[k] = expectedScene(c.sent[k].p);
        return pictureMismatches(frameImage(f), scenes[k], 1).empty();
    };
    DragMatch m;
    for (int run = 0; run < path.runs; run++)
        matchRun(c, run, shows, &m);

    const std::vector<std::vector<double>> &motionTimes = c.motionTimes;
    figure(prefix + ".motion_events", (double)path.runs * path.events, "events");
    figure(prefix + ".runs", path.runs, "runs");
    figure(prefix + ".motion_rate", path.events / (motionTimes[0].back() - motionTimes[0].front()) , "events/s");
    figure(prefix + ".lines_sent", (double)c.sent.size(), "lines");
    figure(prefix + ".runs_one_line_per_motion", m.exactRuns, "runs");
    figure(prefix + ".frames_seen", (double)c.frames.size(), "frames");
    figure(prefix + ".frames_matched", m.matched, "frames");
    figure(prefix + ".viewer_frame_rate", m.framesInDrags / (path.runs * (path.events - 1) * path.interval),
           "frames/s");
    figure(prefix + ".motion_to_line_median", percentile(m.panelShare, 50), "ms");
    reportDragLatencies(prefix + ".", m.shown);
    figure(prefix + ".final_state_median", percentile(m.shown.finals, 50), "ms");
    return 0;
}
