// polezo-design: filter designs as lines for Polezo, and what a line does.
//
//   polezo-design notch 60 --q 30 | Polezo
//   polezo-design lowpass 1000 | polezo-design info
//
// main() finds the subcommand in kCommands below, and runCommand sorts its
// arguments against the row, checks the operands and the options it needs,
// runs it and checks standard output, the same for every command. The exit
// status is 0, 1 for a design the section cannot express, 2 for misuse.
// What goes to standard output is meant for another program (a line, CSV)
// or for reading (info), and nothing else goes there; errors go to standard
// error, prefixed with the program's name. Start reading at main().
#include "command.h"
#include "design.h"

#include <cstring>
#include <err.h>
#include <unistd.h>

const char kProgram[] = "polezo-design";

// ---- the table --------------------------------------------------------------

static const char kOneLine[] = "one LINE only; quote it: \"F R FZ RZ\"";

static const unsigned kDesignOptions = OPTION(OPT_Q) | OPTION(OPT_BW) | OPTION(OPT_GAIN) | OPTION(OPT_SLOPE) |
                                       OPTION(OPT_V) | OPTION(OPT_VERBOSE) | OPTION(OPT_EXPORT) | OPTION(OPT_DOUBLE);

static const Command kCommands[] = {
    // name, run, operands, fewest, most, tooFew, tooMany, options, needed, readsInput, shows
    {nullptr, runDesign, "F0", 1, 1, "F0 is missing", "one F0 only", kDesignOptions, 0, 0, designShows},
    {"info", runInfo, "[LINE]", 0, 1, nullptr, kOneLine, 0, 0, 1, nullptr},
    {"response", runResponse, "[LINE]", 0, 1, nullptr, kOneLine,
     OPTION(OPT_POINTS) | OPTION(OPT_LINEAR) | OPTION(OPT_COLUMNS), 0, 1, nullptr},
    {"sweep", runSweep, "FROM TO", 2, 2, "FROM and TO are both needed", "FROM and TO only; quote each line",
     OPTION(OPT_SECONDS) | OPTION(OPT_RATE) | OPTION(OPT_NO_WAIT), OPTION(OPT_SECONDS), 0, nullptr},
    {"filter", runFilter, "[LINE] IN OUT", 2, 3, "IN and OUT are needed, after LINE or --lines FILE",
     "LINE, IN and OUT at most; quote the line", OPTION(OPT_RATE) | OPTION(OPT_LINES) | OPTION(OPT_LEVEL) |
     OPTION(OPT_RAW), 0, 0, nullptr},
    {"export", runExport, "[LINE]", 0, 1, nullptr, kOneLine,
     OPTION(OPT_FORMAT) | OPTION(OPT_DOUBLE) | OPTION(OPT_NORMALIZE), OPTION(OPT_FORMAT), 1, nullptr},
    {"step", runStep, "[LINE]", 0, 1, nullptr, kOneLine, OPTION(OPT_SAMPLES), 0, 1, nullptr},
    {"impulse", runImpulse, "[LINE]", 0, 1, nullptr, kOneLine, OPTION(OPT_SAMPLES), 0, 1, nullptr},
};
static const int kCommandCount = sizeof kCommands / sizeof kCommands[0];

const Command *findCommand(const char *name)
{
    DesignType type;
    for (int i = 0; i < kCommandCount; i++) {
        const Command &c = kCommands[i];
        if (c.name ? strcmp(c.name, name) == 0 : designTypeFromName(name, &type))
            return &c;
    }
    return nullptr;
}

// ---- usage ------------------------------------------------------------------

void printUsage(FILE *out, const char *lead, const Command &c, const char *name)
{
    fprintf(out, "%s %s %s", lead, kProgram, name);
    if (c.operands[0])
        fprintf(out, " %s", c.operands);
    int open = 0;  // an option's brackets are still to be closed
    for (int id = 0; id < OPTION_COUNT; id++) {
        const OptionInfo &o = kOptions[id];
        if (!(c.options & OPTION(id)) || o.shown == NOT_SHOWN || (c.shows && !c.shows(name, (OptionId)id)))
            continue;
        if (o.shown == SHOWN_AS_OR && open) {
            fputs(" | ", out);
        } else {
            if (open)
                fputc(']', out);
            open = !(c.needed & OPTION(id));
            fputs(open ? " [" : " ", out);
        }
        fputs(o.name, out);
        if (o.value)
            fprintf(out, " %s", o.value);
    }
    if (open)
        fputc(']', out);
    fputc('\n', out);
}

// Every command's line, each design's by its own name.
static void usage(FILE *out)
{
    const char *lead = "usage:";
    for (int i = 0; i < kCommandCount; i++) {
        const Command &c = kCommands[i];
        for (int t = 0; t < (c.name ? 1 : (int)DESIGN_TYPE_COUNT); t++) {
            printUsage(out, lead, c, c.name ? c.name : designTypeName((DesignType)t));
            lead = "      ";
        }
    }
    fprintf(out, "       %s -h | --help | --version\n", kProgram);
}

// ---- running a command ------------------------------------------------------

static int runCommand(const Command &c, const char *name, int argc, char **argv)
{
    Call call;
    int status = sortArguments(c, name, argc, argv, &call);
    if (status)
        return status;
    if (call.operandCount < c.fewest)
        return misuse(call, "%s", c.tooFew);
    if (call.operandCount > c.most)
        return misuse(call, "%s", c.tooMany);
    for (int id = 0; id < OPTION_COUNT; id++)
        if ((c.needed & OPTION(id)) && !call.given[id])
            return misuse(call, "%s is needed", kOptions[id].name);
    // As Polezo does: a person at a terminal is told what to type.
    if (c.readsInput && call.operandCount == 0 && isatty(STDIN_FILENO))
        warnx("type four numbers a line (pole Hz, pole radius, zero Hz, zero radius), then Exit or Ctrl+D");
    return finishOutput(c.run(call));
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return finishOutput(0);
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s %s\n", kProgram, POLEZO_VERSION);
            return finishOutput(0);
        }
    }
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const Command *c = findCommand(argv[1]);
    if (!c) {
        warnx("%s: no such design or command", shown(argv[1]).text);
        usage(stderr);
        return 2;
    }
    return runCommand(*c, argv[1], argc - 2, argv + 2);
}
