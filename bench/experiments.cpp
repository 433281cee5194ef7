#include "experiments.h"

#include "bench_clock.h"
#include "figures.h"
#include "measured.h"
#include "proc_sample.h"
#include "screen_watch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <thread>

// ---- latency ------------------------------------------------------------------

// The picture of each set, twice over: a viewer whose picture of a set is not
// always the same could not be timed this way.
static std::vector<Picture> referencePictures(const ProbeOptions &o, Measured &m)
{
    std::vector<Picture> refs(4);
    for (int round = 0; round < 2; round++) {
        for (int k = 0; k < 4; k++) {
            m.child.write(update(o.format, kSets[k]));
            if (!settle(o.quietMs / 1000, now() + 20, &m) || !snapshot())
                failRun("the picture of set %d never settled", k);
            if (round == 0)
                refs[k] = copyShot();
            else if (!shotEquals(refs[k]))
                failRun("set %d gives a different picture each time", k);
        }
    }
    for (int k = 0; k < 4; k++)
        for (int j = 0; j < k; j++)
            if (refs[k] == refs[j])
                failRun("sets %d and %d give the same picture", j, k);
    return refs;
}

void runLatency(const ProbeOptions &o)
{
    printf("%s: %ld updates, each waiting for its picture\n", o.label.c_str(), o.lines);
    fflush(stdout);
    resetDamage();
    // gnuplot opens its window only with a first plot.
    Measured m;
    startMeasured(m, o.command, preamble(o.format) + update(o.format, kSets[3]));
    waitForFirstPicture(m, 60, o.quietMs / 1000);
    std::vector<Picture> refs = referencePictures(o, m);
    const DamageSeen &seen = damageSeen();

    std::vector<double> latency, events, keyLatency;
    long missed = 0, keysMissed = 0;
    double timeout = o.timeoutMs / 1000;
    double lastShown = -1;  // when the last picture, a line's or a key's, arrived
    // An isolated line comes after a quiet moment, not hard on the heels of
    // the picture before it; the key press, which is never held, after the
    // same quiet, so that both are measured alike.
    auto quietGap = [&] {
        double gapEnd = lastShown + o.gapMs / 1000;
        while (lastShown >= 0 && now() < gapEnd)
            waitForDamage(gapEnd, &m);
    };
    for (long i = 0; i < o.lines; i++) {
        quietGap();
        if (o.keys) {
            // A key that only asks for a redraw: the same event loop, redraw
            // and swap as a line's, with no reader and no hand-off on the way.
            resetDamage();
            double t0 = now();
            if (!sendKey())
                failRun("no window to send a key to");
            if (waitForDamage(t0 + timeout, &m))
                keyLatency.push_back((seen.last - t0) * 1000);
            else
                keysMissed++;
            settle(0.002, now() + 1, &m);
            lastShown = seen.last;
            quietGap();
        }
        int k = (int)(i % 4);
        std::string u = update(o.format, kSets[k]);
        resetDamage();
        double t0 = now();
        m.child.write(u);
        bool shown = false;
        while (!shown && waitForDamage(t0 + timeout, &m))
            shown = snapshot() && shotEquals(refs[k]);
        if (!shown) {
            missed++;
            settle(o.quietMs / 1000, now() + 10, &m);
            continue;
        }
        latency.push_back((seen.last - t0) * 1000);
        events.push_back(seen.events);
        lastShown = seen.last;
    }

    figure("latency_median", percentile(latency, 50), "ms");
    figure("latency_p90", percentile(latency, 90), "ms");
    figure("latency_p99", percentile(latency, 99), "ms");
    figure("latency_max", percentile(latency, 100), "ms");
    figure("latency_min", percentile(latency, 0), "ms");
    figure("updates", (double)o.lines, "lines");
    figure("gap", o.gapMs, "ms");
    figure("missed_pictures", (double)missed, "lines");
    figure("damage_events_per_update", percentile(events, 50), "events");
    if (o.keys) {
        figure("key_latency_median", percentile(keyLatency, 50), "ms");
        figure("key_latency_p90", percentile(keyLatency, 90), "ms");
        figure("key_latency_p99", percentile(keyLatency, 99), "ms");
        figure("key_latency_max", percentile(keyLatency, 100), "ms");
        figure("keys_without_picture", (double)keysMissed, "keys");
    }

    endMeasured(m, o.quit);
    forwardFigures(m.child.out());
    waitForWindowsGone(5);
}

// ---- start-up -----------------------------------------------------------------

void runStartup(const ProbeOptions &o)
{
    printf("%s: exec to picture, %d runs after one warm-up\n", o.label.c_str(), o.reps);
    std::string input = preamble(o.format) + update(o.format, kSets[0]);
    const DamageSeen &seen = damageSeen();
    std::vector<double> toDamage, toPicture;
    for (int rep = 0; rep <= o.reps; rep++) {
        waitForWindowsGone(5);
        resetDamage();
        std::vector<std::pair<double, uint64_t>> pictures;  // when, which
        double t0 = now();
        Measured m;
        startMeasured(m, o.command, input);
        double until = t0 + 60;
        for (;;) {
            // Settled: half a second with no damage after a picture was read.
            if (waitForDamage(std::min(until, now() + 0.5), &m)) {
                if (snapshot())
                    pictures.push_back({seen.last, shotHash()});
            } else if (!pictures.empty()) {
                break;
            }
            if (now() > until)
                failRun("no settled picture after 60 s");
            if (!m.child.running())
                failRun("the program ended during start-up: %s", m.child.out().c_str());
        }
        uint64_t final = pictures.back().second;
        double pictureAt = -1;
        for (auto &p : pictures)
            if (p.second == final) {
                pictureAt = p.first;
                break;
            }
        if (rep > 0) {
            toDamage.push_back((seen.first - t0) * 1000);
            toPicture.push_back((pictureAt - t0) * 1000);
        }
        endMeasured(m, o.quit);
    }
    figure("startup_first_damage_median", percentile(toDamage, 50), "ms");
    figure("startup_first_damage_min", percentile(toDamage, 0), "ms");
    figure("startup_picture_median", percentile(toPicture, 50), "ms");
    figure("startup_picture_min", percentile(toPicture, 0), "ms");
    figure("startup_picture_max", percentile(toPicture, 100), "ms");
    waitForWindowsGone(5);
}

// ---- idle ---------------------------------------------------------------------

static void idleSpan(Measured &m, const std::string &name, double seconds)
{
    ProcCpu a = procCpu(m.child.pid());
    resetDamage();
    double t0 = now();
    while (now() < t0 + seconds)
        waitForDamage(t0 + seconds, &m);
    double span = now() - t0;
    ProcCpu b = procCpu(m.child.pid());
    figure(name + "_cpu_stat", (b.statSeconds - a.statSeconds) / span * 100, "%core");
    figure(name + "_cpu_schedstat", (b.schedSeconds - a.schedSeconds) / span * 100, "%core");
    figure(name + "_wakeups", (b.switches - a.switches) / span, "switches/s");
    figure(name + "_pictures", picturesDamaged(), "pictures");
    figure(name + "_seconds", span, "s");
}

void runIdle(const ProbeOptions &o)
{
    printf("%s: idle, %.0f s with standard input open, then %.0f s after its end\n", o.label.c_str(), 10.0, 10.0);
    resetDamage();
    Measured m;
    startMeasured(m, o.command, "");
    waitForFirstPicture(m, 60, o.quietMs / 1000);
    snapshot();  // fixes the window's size for the picture count
    settle(1.0, now() + 10, &m);
    idleSpan(m, "idle_open", 10);
    m.child.closeStdin();
    settle(1.0, now() + 10, &m);
    if (!m.child.running())
        failRun("the program ended at the end of its input");
    idleSpan(m, "idle_closed", 10);
    // With its input gone nothing can ask it to leave but a signal.
    kill(m.child.pid(), SIGTERM);
    endMeasured(m, "");
    waitForWindowsGone(5);
}

// ---- stream -------------------------------------------------------------------

// The main thread alone, then the others summed by name (llvmpipe's
// rasterisers, and the reader, which carries the program's name).
static void threadFigures(const std::vector<std::pair<std::string, double>> &before,
                          const std::vector<std::pair<std::string, double>> &after)
{
    std::map<std::string, std::pair<int, double>> byName;  // threads, seconds
    for (size_t i = 0; i < after.size(); i++) {
        std::string name = after[i].first;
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
        byName[name].second += after[i].second - (i < before.size() ? before[i].second : 0);
    }
    for (auto &kv : byName) {
        figure("cpu_" + kv.first, kv.second.second, "s");
        if (kv.first != "main")
            figure("threads_" + kv.first, kv.second.first, "threads");
    }
}

// Whether the program, showing only lastLine, draws picture.
static bool showsOnly(const ProbeOptions &o, const std::string &lastLine, const Picture &picture)
{
    waitForWindowsGone(5);
    resetDamage();
    Measured ref;
    startMeasured(ref, o.command, lastLine);
    waitForFirstPicture(ref, 60, o.quietMs / 1000);
    settle(0.3, now() + 10, &ref);
    bool same = snapshot() && shotEquals(picture);
    endMeasured(ref, "Exit");
    waitForWindowsGone(5);
    return same;
}

void runStream(const ProbeOptions &o)
{
    printf("%s: %ld lines as fast as the pipe takes them\n", o.label.c_str(), o.lines);
    std::string lastLine;
    std::string text = streamText(o.lines, lastLine) + kEndMark;

    resetDamage();
    Measured m;
    startMeasured(m, o.command, "");
    if (o.window) {
        waitForFirstPicture(m, 60, o.quietMs / 1000);
        snapshot();
    } else {
        sleepMs(100);  // let it reach its first read
    }
    pid_t pid = m.child.pid();
    ProcCpu cpu0 = procCpu(pid);
    auto threads0 = threadCpu(pid);
    resetDamage();

    double t0 = now();
    double until = t0 + 240;
    int in = m.child.stdinFd();
    std::thread writer([&] { writeAll(in, text, until); });
    double t1 = -1;
    while (t1 < 0) {
        waitForDamage(std::min(until, now() + 0.05), &m);
        // Stamped as it was read: the wait above only ends on damage.
        if (m.child.out().find(kEndMark) != std::string::npos)
            t1 = m.outputAt;
        else if (now() > until || !m.child.running())
            break;
    }
    if (t1 < 0) {
        m.child.kill();
        writer.join();
        failRun("the end of the stream never came back");
    }
    writer.join();
    double wall = t1 - t0;

    const DamageSeen &seen = damageSeen();
    Picture endPicture;
    double lastPictureAfter = 0;
    if (o.window) {
        settle(0.3, now() + 10, &m);
        // The end mark follows the last line, so the reader had handed that
        // line's set over by the time the mark came back; the last damage is
        // its picture (checked below), or it came before the mark.
        lastPictureAfter = std::max(0.0, seen.last - t1) * 1000;
        if (!snapshot())
            failRun("no window at the end of the stream");
        endPicture = copyShot();
    }
    ProcCpu cpu1 = procCpu(pid);
    auto threads1 = threadCpu(pid);
    long hwmKb = statusKb(pid, "VmHWM:");
    double pictures = o.window ? picturesDamaged() : 0;
    endMeasured(m, "Exit");
    bool cleanExit = WIFEXITED(m.status) && WEXITSTATUS(m.status) == 0;
    bool lastShown = !o.window || showsOnly(o, lastLine, endPicture);

    figure("lines", (double)o.lines, "lines");
    figure("wall", wall, "s");
    figure("lines_per_s", o.lines / wall, "lines/s");
    figure("bytes_per_s", text.size() / wall / 1e6, "MB/s");
    if (o.window) {
        figure("pictures_drawn", pictures, "pictures");
        figure("pictures_per_s", pictures / wall, "pictures/s");
        figure("last_line_shown", lastShown ? 1 : 0, "yes=1");
        figure("last_picture_after_end", lastPictureAfter, "ms");
    }
    figure("cpu", cpu1.statSeconds - cpu0.statSeconds, "s");
    figure("cpu_per_wall", (cpu1.schedSeconds - cpu0.schedSeconds) / wall * 100, "%core");
    threadFigures(threads0, threads1);
    figure("vm_hwm", hwmKb / 1024.0, "MiB");
    figure("clean_exit", cleanExit ? 1 : 0, "yes=1");
}
