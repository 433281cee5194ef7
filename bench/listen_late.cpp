// polezo_listen_late: late buffers of Listen's callback while a drag sends
// 100 changes a second and every other core is kept busy. A thread in the
// device's place runs the callback's job (playerRender) every 256 frames on
// the clock, as SDL's thread does; a thread in the panel's place makes a new
// target 100 times a second and publishes it; the rest spin. A buffer is
// late when its callback takes longer than the 5.8 ms it lasts.
//   polezo_listen_late [--seconds S] [--busy N] [--record FILE]   (N: the spinning threads,
//   every core but the two the callback and the drag use when not given)
#include "constants.h"
#include "figures.h"
#include "listen_handoff.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static void sleepUntil(double t)
{
    struct timespec due = {(time_t)t, (long)((t - (time_t)t) * 1e9)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
    }
}

int main(int argc, char **argv)
{
    double seconds = 10;
    std::string record;
    unsigned cores = std::thread::hardware_concurrency();
    unsigned spinners = cores > 2 ? cores - 2 : 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--seconds") == 0)
            seconds = atof(argv[i + 1]);
        else if (strcmp(argv[i], "--busy") == 0)
            spinners = (unsigned)atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--record") == 0)
            record = argv[i + 1];
    }
    if (!openFigures("listen", record))
        failRun("cannot open %s", record.c_str());
    const int frames = 256;
    const double period = frames / kSampleRate;
    ListenSettings s = {streamTarget({700, 0.99f, 4500, 0.9f}, {0, -12}, 0), SOURCE_PINK, 110, nullptr, 0, 0, kSampleRate, 0, {}, 0, {}, ROUND_FLOOR};
    ListenHandoff h;
    handoffInit(&h, s);
    ListenPlayer p;
    playerStart(&p, s);

    std::atomic<int> stop{0};
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < spinners; i++)
        busy.emplace_back([&] {
            volatile unsigned long n = 0;
            while (!stop.load(std::memory_order_relaxed))
                n = n + 1;
        });
    std::thread panel([&] {
        double t = now();
        for (int k = 0; !stop.load(); k++) {
            ListenSettings next = s;
            float hz = 300 + (float)(k % 200) * 20;
            next.target = streamTarget({hz, 0.99f, 4500, 0.9f}, {0, -12}, 0);
            handoffPublish(&h, next);
            t += 0.01;
            sleepUntil(t);
        }
    });

    std::vector<double> took;
    float out[frames];
    double start = now(), due = start;
    while (now() - start < seconds) {
        due += period;
        sleepUntil(due);
        double t0 = now();
        playerRender(&p, &h, out, frames);
        took.push_back(now() - t0);
    }
    stop.store(1);
    panel.join();
    for (std::thread &t : busy)
        t.join();

    std::sort(took.begin(), took.end());
    long late = std::count_if(took.begin(), took.end(), [&](double d) { return d > period; });
    figure("late_buffers", (double)late, "buffers");
    figure("buffers", (double)took.size(), "buffers");
    figure("busy_threads", (double)busy.size(), "threads");
    figure("callback_p50", took[took.size() / 2] * 1e6, "us");
    figure("callback_p99", took[took.size() * 99 / 100] * 1e6, "us");
    figure("callback_max", took.back() * 1e6, "us");
    return 0;
}
