#include "pointer_drag.h"

#include "bench_clock.h"
#include "figures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <cmath>
#include <poll.h>

WindowId windowTitled(XSession &x, const char *title)
{
    for (WindowId w : x.viewableTopLevels())
        if (x.title(w) == title)
            return w;
    return 0;
}

static void motion(Display *d, int x, int y)
{
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

static void button(Display *d, bool down)
{
    XTestFakeButtonEvent(d, 1, down, CurrentTime);
    XFlush(d);
}

std::vector<std::vector<double>> dragPointer(Display *d, WindowId watched, const DragPath &path,
                                             const OnDamage &onDamage, bool *ok)
{
    std::vector<std::vector<double>> motionTimes(path.runs);
    int damageEvent, damageError;
    *ok = XDamageQueryExtension(d, &damageEvent, &damageError);
    if (!*ok)
        return motionTimes;
    Damage damage = XDamageCreate(d, watched, XDamageReportNonEmpty);
    XSync(d, False);
    auto watch = [&](double until, int run) {
        for (;;) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == damageEvent + XDamageNotify) {
                    double t = now();
                    XDamageSubtract(d, damage, 0, 0);
                    onDamage(t, run);
                }
            }
            double left = until - now();
            if (left <= 0)
                return;
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, (int)ceil(left * 1000));
        }
    };
    int x0 = path.x, y0 = path.y;
    for (int run = 0; run < path.runs; run++) {
        int dir = run % 2 == 0 ? 1 : -1;
        motion(d, x0, y0);
        watch(now() + 0.05, run);
        button(d, true);
        watch(now() + 0.3, run);
        double t = now();
        for (int i = 1; i <= path.events; i++) {
            watch(t + i * path.interval, run);
            motionTimes[run].push_back(now());
            motion(d, x0 + dir * i * path.dx, y0 + dir * i * path.dy);
        }
        watch(now() + 0.01, run);
        button(d, false);
        watch(now() + 0.4, run);
        x0 += dir * path.events * path.dx;
        y0 += dir * path.events * path.dy;
    }
    XDamageDestroy(d, damage);
    return motionTimes;
}

void reportDragLatencies(const std::string &prefix, const DragLatencies &d)
{
    figure(prefix + "latency_pictures", (double)d.latencies.size(), "motions");
    figure(prefix + "latency_median", percentile(d.latencies, 50), "ms");
    figure(prefix + "latency_p90", percentile(d.latencies, 90), "ms");
    figure(prefix + "latency_max", percentile(d.latencies, 100), "ms");
    double finalMax;
    int finalShown = countSeen(d.finals, &finalMax);
    figure(prefix + "final_state_shown", finalShown, "runs");
    figure(prefix + "final_state_max", finalShown ? finalMax : NAN, "ms");
}
