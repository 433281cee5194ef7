#include "panel_args.h"

#include "panel_state.h"

#include "command_line.h"
#include "rate.h"
#include "scales.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>

const char kPanelUsage[] = "usage: polezo-panel [--print | --viewer path] [-s scale] [--listen source]\n"
                           "                    [--sound file] [--fs hz] [line | file | --resume]\n"
                           "       polezo-panel --version | -h | --help\n";

static ArgsOutcome misuse(PanelArgs *args, const char *what, const char *arg)
{
    snprintf(args->error, sizeof args->error, what, arg);
    return ARGS_MISUSE;
}

ArgsOutcome parsePanelArgs(int argc, char **argv, PanelArgs *args)
{
    memset(args, 0, sizeof *args);
    args->start = kStartSection;
    args->fs = kSampleRate;
    const char *line = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "-h") || !strcmp(a, "--help"))
            return ARGS_HELP;
        if (!strcmp(a, "--version"))
            return ARGS_VERSION;
        if (!strcmp(a, "--print")) {
            args->print = 1;
        } else if (!strcmp(a, "--resume")) {
            args->resume = 1;
        } else if (!strcmp(a, "--fs")) {
            if (i + 1 >= argc)
                return misuse(args, "%s needs a value", a);
            const char *v = argv[++i];
            char *end;
            double fs = strtod(v, &end);
            if (end == v || *end || isspace((unsigned char)v[0]) || !rateUsable(fs)) {
                snprintf(args->error, sizeof args->error, "--fs %.40s: the rate must be a number %s", v,
                         rateRangeText());
                return ARGS_MISUSE;
            }
            args->fs = fs;
        } else if (!strcmp(a, "--viewer") || !strcmp(a, "-s") || !strcmp(a, "--listen") || !strcmp(a, "--sound")) {
            if (i + 1 >= argc)
                return misuse(args, "%s needs a value", a);
            const char **value = a[1] == 's' ? &args->scale
                                 : a[2] == 'v' ? &args->viewer
                                 : a[2] == 'l' ? &args->listen
                                               : &args->sound;
            *value = argv[++i];
            if (!**value)
                return misuse(args, "%s needs a value, not an empty one", a);
        } else if (a[0] == '-' && a[1] == '-' && a[2] == 0) {
            if (i + 1 < argc)
                line = argv[++i];
            if (i + 1 < argc)
                return misuse(args, "one line at most, not also \"%s\"", argv[i + 1]);
        } else if (a[0] == '-' && (a[1] < '0' || a[1] > '9') && a[1] != '.') {
            return misuse(args, "unknown option %s", a);
        } else if (line) {
            return misuse(args, "one line at most, not also \"%s\"", a);
        } else {
            line = a;
        }
    }
    if (args->print && (args->viewer || args->scale))
        return misuse(args, "%s", "--print starts no viewer: it takes no --viewer or -s");
    if (args->scale) {
        // The viewer's own reading of its command line, before it is started.
        const char *viewerArgs[] = {"Polezo", "-s", args->scale};
        if (parseCommandLine(3, viewerArgs).action != RUN_VIEWER)
            return misuse(args, "-s %s: the viewer takes a scale above 0 that gives a window of a pixel or more",
                          args->scale);
    }
    // A line begins as a number does; anything else names a file.
    if (line && !(isdigit((unsigned char)line[0]) || strchr("+-.", line[0]) || isspace((unsigned char)line[0]))) {
        args->file = line;
        line = nullptr;
    }
    if (args->resume && (line || args->file))
        return misuse(args, "%s", "--resume brings back the saved work: it takes no line or file");
    // The start with no line is the resonance at 1 kHz at whatever rate,
    // where its zeros fit below half the rate; a line given is a line.
    if (!line && args->fs != kSampleRate) {
        PanelState at;
        char why[160];
        if (stateAtRate(initialPanelState(kStartSection), args->fs, &at, why, sizeof why))
            args->start = at.section;
    }
    if (line) {
        if (parseSectionLine(line, &args->start) < 1)
            return misuse(args, "not a line of numbers: \"%s\"", line);
        char problem[128];
        if (sectionRangeProblem(args->start, problem, sizeof problem))
            return misuse(args, "out of range: %s", problem);
    }
    return ARGS_RUN;
}
