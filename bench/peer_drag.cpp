// polezo_peer_drag: drags the pole of matplotlib's z-plane (bench/
// peer_zplane.py) with the same XTest motions as the panel's z-plane drag,
// on the display in $DISPLAY, and times each motion to its canvas updated.
//
// The peer says where its pole is and, after every draw, which motion the
// draw shows (the window column of the last motion it handled). A motion's
// canvas is updated at the first damage to the peer's window after the
// first draw that shows it or a later one: the time from the motion sent
// to that damage is its latency. Every wait is bounded and the peer is
// ended by its own PID.
//
// usage: polezo_peer_drag [--record FILE] [--runs N] -- COMMAND [ARGS...]
#include "bench_clock.h"
#include "figures.h"
#include "pointer_drag.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct Draw {
    double t;
    int column;  // of the last motion drawn, in the window
};

static std::vector<Draw> draws(const std::string &out)
{
    std::vector<Draw> found;
    for (size_t at = out.find("drawn "); at != std::string::npos; at = out.find("drawn ", at + 1)) {
        Draw d;
        if (sscanf(out.c_str() + at, "drawn %lf %d", &d.t, &d.column) == 2)
            found.push_back(d);
    }
    return found;
}

// Until the peer has said where its pole is and its window is up; false at the deadline.
static bool waitForPeer(XSession &x, Child &peer, int *poleX, int *poleY, WindowId *w)
{
    Deadline deadline(kStartMs * 2);  // matplotlib takes about a second to start
    while (!deadline.passed()) {
        peer.pump(20);
        size_t at = peer.out().find("pole ");
        *w = windowTitled(x, "matplotlib z-plane");
        if (at != std::string::npos && *w && sscanf(peer.out().c_str() + at, "pole %d %d", poleX, poleY) == 2)
            return true;
        if (!peer.running())
            return false;
    }
    return false;
}

// The command line; false if it is not one.
static bool readArgs(int argc, char **argv, std::string *record, DragPath *path, std::vector<std::string> *command)
{
    path->dx = -1;  // leftwards first, as the panel's z-plane drag
    int i = 1;
    for (; i + 1 < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (strcmp(argv[i], "--record") == 0)
            *record = argv[i + 1];
        else if (strcmp(argv[i], "--runs") == 0)
            path->runs = atoi(argv[i + 1]);
    }
    command->assign(argv + std::min(i + 1, argc), argv + argc);
    return i < argc && !command->empty();
}

// A motion's canvas updated: the first damage after the first draw that
// shows it or a later one; the draws of the next run are not looked at.
static DragLatencies matchDraws(const DragPath &path, int poleX, const std::vector<std::vector<double>> &motionTimes,
                                const std::vector<std::vector<double>> &damage, const std::vector<Draw> &drawn)
{
    DragLatencies d;
    int column = poleX;  // where each run starts, in the window
    for (int run = 0; run < path.runs; run++) {
        int step = (run % 2 == 0 ? 1 : -1) * path.dx;
        const std::vector<double> &mt = motionTimes[run];
        for (size_t m = 0; m < mt.size(); m++) {
            int want = (int)m + 1;  // motions along, counting from the press
            double shownAt = NAN;
            for (const Draw &dr : drawn) {
                if (dr.t > mt.back() + 0.4)
                    break;  // the next run's
                if (dr.t < mt[m] || (dr.column - column) * step < want)
                    continue;
                for (double t : damage[run])
                    if (t >= dr.t) {
                        shownAt = t;
                        break;
                    }
                break;
            }
            if (!std::isnan(shownAt))
                d.latencies.push_back((shownAt - mt[m]) * 1e3);
            if (m + 1 == mt.size())
                d.finals.push_back(std::isnan(shownAt) ? NAN : (shownAt - mt[m]) * 1e3);
        }
        column += step * path.events;
    }
    return d;
}

int main(int argc, char **argv)
{
    std::string record;
    DragPath path;
    std::vector<std::string> command;
    if (!readArgs(argc, argv, &record, &path, &command)) {
        fprintf(stderr, "usage: polezo_peer_drag [--record FILE] [--runs N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    if (!openFigures("mpl_zplane", record))
        failRun("cannot open %s", record.c_str());
    XSession x;
    std::string error;
    const char *display = getenv("DISPLAY");
    if (!display || !x.open(display, &error))
        failRun("no display: %s", error.c_str());

    printf("mpl_zplane: %d runs of %d motion events, %.0f ms apart\n", path.runs, path.events, path.interval * 1e3);
    Child peer;
    int poleX, poleY;
    WindowId w;
    Geometry g;
    if (!peer.start(command, {}, &error))
        failRun("cannot start the peer: %s", error.c_str());
    if (!waitForPeer(x, peer, &poleX, &poleY, &w) || !x.geometry(w, &g))
        failRun("the peer's window did not come up: %s", peer.err().c_str());
    path.x = g.x + poleX;
    path.y = g.y + poleY;
    std::vector<std::vector<double>> damage(path.runs);
    bool ok;
    std::vector<std::vector<double>> motionTimes = dragPointer(x.dpy(), w, path, [&](double t, int run) {
        damage[run].push_back(t);
        peer.pump(0);  // its pipe must not fill while it draws
    }, &ok);
    peer.closeStdin();
    int status;
    if (!peer.waitExit(Deadline(kExitMs), &status))
        peer.kill();
    if (!ok)
        failRun("no XDamage");

    std::vector<Draw> drawn = draws(peer.out());
    figure("drag.motion_events", (double)path.runs * path.events, "events");
    figure("drag.draws", (double)drawn.size(), "draws");
    reportDragLatencies("drag.", matchDraws(path, poleX, motionTimes, damage, drawn));
    forwardFigures(peer.out());
    return 0;
}
