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
#include <string>
#include <unistd.h>

// ---- the table --------------------------------------------------------------

#define OPTIONS(list) list, (int)(sizeof list / sizeof list[0])

static const char kOneLine[] = "one LINE only; quote it: \"F R FZ RZ\"";

static const Option kDesignOptions[] = {
    {OPT_Q, "--q", "Q", SHOWN, 0},
    {OPT_BW, "--bw", "HZ", SHOWN_AS_OR, 0},
    {OPT_GAIN, "--gain", "DB", SHOWN, 0},
    {OPT_SLOPE, "--slope", "S", SHOWN, 0},
    {OPT_V, "-v", nullptr, SHOWN, 0},
    {OPT_VERBOSE, "--verbose", nullptr, NOT_SHOWN, 0},
    {OPT_EXPORT, "--export", "FMT", SHOWN, 0},
    {OPT_DOUBLE, "--double", nullptr, SHOWN, 0},
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
    {OPT_MATCHED, "--matched", nullptr, SHOWN, 0},
};
// The target's arithmetic, on every command that reports or renders in it.
#define TARGET_OPTIONS                                                                                            \
    {OPT_ARITH, "--arith", kArithNames.c_str(), SHOWN, 0}, {OPT_ROUNDING, "--rounding", "floor|nearest", SHOWN, 0}
static const std::string kArithNames = arithNameList("|", "|");
static const Option kInfoOptions[] = {
    TARGET_OPTIONS,
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
};
static const Option kResponseOptions[] = {
    {OPT_POINTS, "--points", "N", SHOWN, 0},
    {OPT_AT, "--at", "HZ[,HZ...]", SHOWN_AS_OR, 0},
    {OPT_LINEAR, "--linear", nullptr, SHOWN, 0},
    {OPT_COLUMNS, "--columns", "LIST", SHOWN, 0},
    {OPT_SECTIONS, "--sections", nullptr, SHOWN, 0},
    TARGET_OPTIONS,
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
};
static const Option kSweepOptions[] = {
    {OPT_SECONDS, "--seconds", "S", SHOWN, 1},
    {OPT_RATE, "--rate", "HZ", SHOWN, 0},
    {OPT_NO_WAIT, "--no-wait", nullptr, SHOWN, 0},
};
static const Option kFilterOptions[] = {
    {OPT_RATE, "--rate", "HZ", SHOWN, 0},
    {OPT_LINES, "--lines", "FILE", SHOWN, 0},
    {OPT_LEVEL, "--level", "DB", SHOWN, 0},
    {OPT_RAW, "--raw", nullptr, SHOWN_AS_OR, 0},
    TARGET_OPTIONS,
    {OPT_DESIGN, "--design", "DESIGN", SHOWN, 0},
    {OPT_CASCADE, "--cascade", "FILE", SHOWN, 0},
};
// The normalizations' names, from their table: "peak|dc|nyquist".
static const std::string kNormalizations = normalizationList("|", "|");
static const Option kExportOptions[] = {
    {OPT_FORMAT, "--format", "FMT", SHOWN, 1},
    {OPT_DOUBLE, "--double", nullptr, SHOWN, 0},
    {OPT_NORMALIZE, "--normalize", kNormalizations.c_str(), SHOWN, 0},
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
};
static const Option kTimeOptions[] = {
    {OPT_SAMPLES, "--samples", "N", SHOWN, 0},
};

// The families' own, then what every design takes.
static const std::string kBandNames = "lowpass|highpass|bandpass|bandstop";
static const Option kFamilyOptions[] = {
    {OPT_TYPE, "--type", kBandNames.c_str(), SHOWN, 0},
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
    {OPT_RIPPLE, "--ripple", "DB", SHOWN, 0},
    {OPT_STOP, "--stop", "DB", SHOWN, 0},
    {OPT_NORM, "--norm", "phase|delay|mag", SHOWN, 0},
    {OPT_SCALE, "--scale", "linf|l2|none", SHOWN, 0},
    {OPT_EXPORT, "--export", "FMT", SHOWN, 0},
    {OPT_DOUBLE, "--double", nullptr, SHOWN, 0},
};
static const Option kEqOptions[] = {
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
    {OPT_SCALE, "--scale", "linf|l2|none", SHOWN, 0},
    {OPT_EXPORT, "--export", "FMT", SHOWN, 0},
    {OPT_DOUBLE, "--double", nullptr, SHOWN, 0},
};
static const std::string kImportNames = "sos|json|eqapo";
static const Option kImportOptions[] = {
    {OPT_FROM, "--from", kImportNames.c_str(), SHOWN, 1},
    {OPT_FS, "--fs", "HZ", SHOWN, 0},
};

// filter takes LINE IN OUT, or IN OUT with --lines, --design or --cascade.
static const OperandSplit kFilterOperands = {OPT_LINES,
                                             OPT_DESIGN,
                                             OPT_CASCADE,
                                             {2, 2, nullptr, "IN and OUT only after --lines FILE, --design or --cascade"},
                                             {3, 3, "LINE, IN and OUT are needed", nullptr}};

static const Command kCommands[] = {
    // name, nameAt, run, operands, {fewest, most, tooFew, tooMany}, split, options, readsInput, shows
    {nullptr, designNameAt, runDesign, "F0", {1, 1, "F0 is missing", "one F0 only"}, nullptr, OPTIONS(kDesignOptions), 0,
     designShows},
    {"info", nullptr, runInfo, "[LINE]", {0, 1, nullptr, kOneLine}, nullptr, OPTIONS(kInfoOptions), 1, nullptr},
    {"response", nullptr, runResponse, "[LINE]", {0, 1, nullptr, kOneLine}, nullptr, OPTIONS(kResponseOptions), 1, nullptr},
    {"sweep", nullptr, runSweep, "FROM TO", {2, 2, "FROM and TO are both needed", "FROM and TO only; quote each line"},
     nullptr, OPTIONS(kSweepOptions), 0, nullptr},
    {"filter", nullptr, runFilter, "[LINE] IN OUT",
     {2, 3, "IN and OUT are needed, after LINE, --lines FILE or --design", "LINE, IN and OUT at most; quote the line"},
     &kFilterOperands, OPTIONS(kFilterOptions), 0, nullptr},
    {"export", nullptr, runExport, "[LINE]", {0, 1, nullptr, kOneLine}, nullptr, OPTIONS(kExportOptions), 1, nullptr},
    {"step", nullptr, runStep, "[LINE]", {0, 1, nullptr, kOneLine}, nullptr, OPTIONS(kTimeOptions), 1, nullptr},
    {"impulse", nullptr, runImpulse, "[LINE]", {0, 1, nullptr, kOneLine}, nullptr, OPTIONS(kTimeOptions), 1, nullptr},
    {nullptr, familyNameAt, runFamily, "ORDER F0 [F1]",
     {2, 3, "ORDER and F0 are needed", "ORDER, F0 and F1 at most (F1 for the band types)"}, nullptr,
     OPTIONS(kFamilyOptions), 0, familyShows},
    {"eq", nullptr, runEq, "SECTION ...", {1, kMaxOperands, "a SECTION is needed, as \"peak 1000 --q 2 --gain -6\"",
     "too many sections"}, nullptr, OPTIONS(kEqOptions), 0, nullptr},
    {"lines", nullptr, runLines, "[FILE]", {0, 1, nullptr, "one FILE only"}, nullptr, nullptr, 0, 1, nullptr},
    {"import", nullptr, runImport, "[FILE]", {0, 1, nullptr, "one FILE only"}, nullptr, OPTIONS(kImportOptions), 1,
     nullptr},
};
static const int kCommandCount = sizeof kCommands / sizeof kCommands[0];

static const Command *findCommand(const char *name)
{
    for (int i = 0; i < kCommandCount; i++) {
        const Command &c = kCommands[i];
        if (c.name && strcmp(c.name, name) == 0)
            return &c;
        for (int j = 0; !c.name && c.nameAt(j); j++)
            if (strcmp(c.nameAt(j), name) == 0)
                return &c;
    }
    return nullptr;
}

// ---- usage ------------------------------------------------------------------

// Every command's line, each design's by its own name.
static void usage(FILE *out)
{
    const char *lead = "usage:";
    for (int i = 0; i < kCommandCount; i++) {
        const Command &c = kCommands[i];
        for (int t = 0; c.name ? t == 0 : c.nameAt(t) != nullptr; t++) {
            printUsage(out, lead, c, c.name ? c.name : c.nameAt(t));
            lead = "      ";
        }
    }
    fprintf(out, "       %s -h | --help | --version\n", kProgram);
}

// ---- running a command ------------------------------------------------------

// 1 when the call has as many operands as count says, else 0, reported.
static int operandsFit(const Call &call, const OperandCount &count)
{
    const char *wrong = call.operandCount < count.fewest ? count.tooFew
                        : call.operandCount > count.most ? count.tooMany
                                                          : nullptr;
    if (wrong)
        misuse(call, "%s", wrong);
    return !wrong;
}

static int runCommand(const Command &c, const char *name, int argc, char **argv)
{
    Call call;
    int status = sortArguments(c, name, argc, argv, &call);
    if (status)
        return status;
    if (!operandsFit(call, c.count))
        return 2;
    if (c.split) {
        int split = call.given[c.split->option] || (c.split->second != OPTION_COUNT && call.given[c.split->second]) ||
                    (c.split->third != OPTION_COUNT && call.given[c.split->third]);
        if (!operandsFit(call, split ? c.split->given : c.split->otherwise))
            return 2;
    }
    for (int i = 0; i < c.optionCount; i++)
        if (c.options[i].needed && !call.given[c.options[i].id])
            return misuse(call, "%s is needed", c.options[i].name);
    // As Polezo does: a person at a terminal is told what to type.
    if (c.readsInput && call.operandCount == 0 && isatty(STDIN_FILENO))
        warnx("type four numbers a line (pole Hz, pole radius, zero Hz, zero radius), then Exit or Ctrl+D");
    return finishOutput(c.run(call));
}

int main(int argc, char **argv)
{
    commandLookUp(findCommand);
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
