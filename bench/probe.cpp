// polezo_probe: measures a viewer from outside, the way its user sees it.
//
// It starts the program as a child with a pipe on its standard input
// (measured.h, on the end-to-end tests' Child), writes parameter lines or
// gnuplot data blocks to it (workloads.h), and watches the screen
// (screen_watch.h): XDamage says when any window changed, MIT-SHM reads the
// program's window back, and an update counts as shown once the window's
// pixels equal that set's picture. /proc says what it cost
// (proc_sample.h). Each experiment (experiments.h) is a row of the table
// below; every figure goes to standard output with its unit and, with
// --record FILE, to FILE as "label.name value unit" (figures.h). Every wait
// has a deadline, and every child is ended by its own PID.
//
// Start reading main().
#include "experiments.h"
#include "figures.h"
#include "screen_watch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---- the experiments ------------------------------------------------------------

struct Experiment {
    const char *name;
    void (*run)(const ProbeOptions &);
    const char *about;
};

static const Experiment kExperiments[] = {
    {"latency", runLatency, "line (or data block) to picture, per update; with --gap-ms, each line that long "
                            "after the last picture"},
    {"startup", runStartup, "exec to the first damage and to the first picture"},
    {"idle", runIdle, "CPU of a waiting viewer, stdin open, then closed"},
    {"stream", runStream, "lines/s, pictures, CPU and memory of a fast stream"},
};

// ---- the options ----------------------------------------------------------------

struct Option {
    const char *name;
    const char *value;  // what it takes, or null for a flag
    void (*set)(ProbeOptions &o, const char *value);
    const char *about;
};

static const Option kOptions[] = {
    {"--format", "lines|gnuplot", [](ProbeOptions &o, const char *v) { o.format = strcmp(v, "gnuplot") == 0 ? GNUPLOT : POLEZO_LINES; },
     "Polezo's parameter lines (the default) or gnuplot data blocks"},
    {"--lines", "N", [](ProbeOptions &o, const char *v) { o.lines = atol(v); }, "updates, or lines of the stream"},
    {"--reps", "N", [](ProbeOptions &o, const char *v) { o.reps = atoi(v); }, "start-ups timed after a warm-up"},
    {"--label", "L", [](ProbeOptions &o, const char *v) { o.label = v; }, "heads every recorded figure"},
    {"--record", "FILE", nullptr, "figures appended to FILE"},
    {"--quit", "TEXT", [](ProbeOptions &o, const char *v) { o.quit = v; }, "written before standard input closes"},
    {"--quiet-ms", "MS", [](ProbeOptions &o, const char *v) { o.quietMs = atof(v); }, "no damage this long: settled"},
    {"--timeout-ms", "MS", [](ProbeOptions &o, const char *v) { o.timeoutMs = atof(v); },
     "an update with no picture by then is missed"},
    {"--gap-ms", "MS", [](ProbeOptions &o, const char *v) { o.gapMs = atof(v); },
     "latency: quiet after a picture before the next line"},
    {"--no-window", nullptr, [](ProbeOptions &o, const char *) { o.window = false; },
     "stream: the program has no window"},
    {"--keys", nullptr, [](ProbeOptions &o, const char *) { o.keys = true; },
     "latency: a key-press redraw beside every line"},
};

static void usage(FILE *to, int status)
{
    fprintf(to, "usage: polezo_probe EXPERIMENT [OPTION...] -- COMMAND [ARGS...]\n\nexperiments:\n");
    for (const Experiment &e : kExperiments)
        fprintf(to, "  %-10s %s\n", e.name, e.about);
    fprintf(to, "\noptions:\n");
    for (const Option &o : kOptions) {
        std::string spelled = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        fprintf(to, "  %-28s %s\n", spelled.c_str(), o.about);
    }
    exit(status);
}

static const Option *findOption(const char *name)
{
    for (const Option &o : kOptions)
        if (strcmp(o.name, name) == 0)
            return &o;
    return nullptr;
}

// ---- main -----------------------------------------------------------------------

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "--help") == 0)
        usage(stdout, 0);
    const Experiment *experiment = nullptr;
    for (const Experiment &e : kExperiments)
        if (argc >= 2 && strcmp(argv[1], e.name) == 0)
            experiment = &e;
    if (!experiment)
        usage(stderr, 2);

    ProbeOptions o;
    std::string record;
    int i = 2;
    for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
        const Option *option = findOption(argv[i]);
        if (!option || (option->value && i + 1 >= argc))
            usage(stderr, 2);
        const char *value = option->value ? argv[++i] : nullptr;
        if (option->set)
            option->set(o, value);
        else
            record = value;
    }
    for (i++; i < argc; i++)
        o.command.push_back(argv[i]);
    if (o.command.empty())
        usage(stderr, 2);
    if (!openFigures(o.label, record))
        failRun("cannot open %s", record.c_str());

    signal(SIGPIPE, SIG_IGN);
    if (experiment->run != runStream || o.window)
        openScreen();
    experiment->run(o);
    return 0;
}
