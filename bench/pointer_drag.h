// A drag the way a hand makes it, through XTest: the pointer pressed at a
// start point and moved a step at a time at a steady rate, while the damage
// of one window is watched and each change is handed to the caller as it
// comes. The panel's slider, the panel's z-plane and matplotlib's z-plane
// are all dragged by the same motions.
#ifndef POLEZO_BENCH_POINTER_DRAG_H
#define POLEZO_BENCH_POINTER_DRAG_H

#include "harness.h"

#include <functional>
#include <string>
#include <vector>

struct DragPath {
    int x = 0, y = 0;         // where the button first goes down, on the root window
    int dx = 1, dy = 0;       // each motion's step; every other run comes back
    int runs = 5;
    int events = 200;         // motions a run
    double interval = 0.010;  // seconds between motions: 100 a second
};

// The viewable top-level window of that title, or 0.
WindowId windowTitled(XSession &x, const char *title);

// Watched's damage as it comes: when, and in which run.
typedef std::function<void(double t, int run)> OnDamage;

// Drags along path; returns, for each run, when each motion was sent.
// False in *ok if the server has no DAMAGE extension.
std::vector<std::vector<double>> dragPointer(_XDisplay *d, WindowId watched, const DragPath &path,
                                             const OnDamage &onDamage, bool *ok);

// What the motions of a drag came to, in ms: each motion's time to the
// first picture that shows it (those shown), and each run's last motion's
// (NaN for a run whose end never showed).
struct DragLatencies {
    std::vector<double> latencies, finals;
};

// The figures every drag reports, PREFIX.latency_median and the rest,
// through figures.h.
void reportDragLatencies(const std::string &prefix, const DragLatencies &d);

#endif
