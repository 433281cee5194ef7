// What polezo-design's subcommands share. Each command is a row of the
// table in polezo_design.cpp saying what it takes (operands, its options,
// standard input) and a function in a file of its own. main sorts the
// arguments against the row, checks what the row says, runs the function
// and checks standard output once; the function holds only its own job and
// returns the exit status: 0, 1 for a request refused, 2 for misuse.
//
// A new command: an OptionId for each option no command has yet, a row in
// kCommands with its options, and its function below.
#ifndef POLEZO_DESIGN_COMMAND_H
#define POLEZO_DESIGN_COMMAND_H

#include "analysis.h"
#include "cascade.h"
#include "arith.h"
#include "design.h"
#include "export.h"
#include "section.h"

#include <cstddef>
#include <cstdio>

extern const char kProgram[];

// What a command's function asks of its call: whether an option was given
// and its value. Each command's row spells its own options.
enum OptionId {
    OPT_Q,
    OPT_BW,
    OPT_GAIN,
    OPT_SLOPE,
    OPT_V,
    OPT_VERBOSE,
    OPT_EXPORT,
    OPT_FORMAT,
    OPT_DOUBLE,
    OPT_NORMALIZE,
    OPT_POINTS,
    OPT_AT,
    OPT_LINEAR,
    OPT_COLUMNS,
    OPT_SAMPLES,
    OPT_SECONDS,
    OPT_RATE,
    OPT_NO_WAIT,
    OPT_LINES,
    OPT_LEVEL,
    OPT_RAW,
    OPT_ARITH,
    OPT_ROUNDING,
    OPT_FS,
    OPT_DESIGN,
    OPT_MATCHED,
    OPT_TYPE,
    OPT_RIPPLE,
    OPT_STOP,
    OPT_NORM,
    OPT_SCALE,
    OPT_FROM,
    OPT_SECTIONS,
    OPT_CASCADE,
    OPTION_COUNT,
};

enum OptionShown {
    SHOWN,          // "[--points N]", or without brackets when needed
    SHOWN_AS_OR,    // inside the previous option's brackets: "[--q Q | --bw HZ]"
    NOT_SHOWN,      // a second spelling
};

// One option of a command, in the order its usage shows them.
struct Option {
    OptionId id;
    const char *name;
    const char *value;  // its value's name in the usage; null: it takes none
    OptionShown shown;
    int needed;         // the command cannot run without it
};

// How many operands a command takes, and what misuse says outside that.
struct OperandCount {
    int fewest, most;
    const char *tooFew, *tooMany;
};

// For a command whose operands depend on an option: with option (or the
// second one, when there is one) given they follow given, else otherwise,
// both inside the command's own count.
struct OperandSplit {
    OptionId option, second, third;  // second and third OPTION_COUNT: none
    OperandCount given, otherwise;
};

// More is misuse whatever the command: eq's sections, as many as a cascade
// holds, are the most any takes.
const int kMaxOperands = 64;

struct Command;

// One run of a command, its arguments sorted and checked against its row.
struct Call {
    const Command *command;
    const char *name;                    // as typed: a design goes by its type's name
    const char *operands[kMaxOperands];
    int operandCount;
    int given[OPTION_COUNT];
    const char *value[OPTION_COUNT];     // null until given
};

struct Command {
    const char *name;          // null: each name nameAt gives
    // The i-th name of a set of commands run alike (the design types, the
    // families), null past the last; null for a command of one name.
    const char *(*nameAt)(int i);
    int (*run)(const Call &call);
    const char *operands;      // as the usage shows them
    OperandCount count;
    const OperandSplit *split; // null when no option changes the count
    const Option *options;     // optionCount of them
    int optionCount;
    int readsInput;            // reads standard input when given no operand
    // Whether the usage line for name shows an option; null: all it takes.
    int (*shows)(const char *name, OptionId id);
};

// The command called name, null for a name that is none: the dispatcher's
// lookup, handed over once by main (polezo_design.cpp holds the table), for
// a command that reads another's arguments (eq's sections).
void commandLookUp(const Command *(*find)(const char *name));
const Command *commandNamed(const char *name);

// ---- what the commands share, in command.cpp --------------------------------

// "usage: polezo-design NAME ..." for the command called by name, with lead
// in front ("usage:" or the indent under it).
void printUsage(FILE *out, const char *lead, const Command &c, const char *name);

// Sorts argv into call's operands and options ("--q 30" or "--q=30").
// 0 when done, else the status of the misuse it has reported.
int sortArguments(const Command &c, const char *name, int argc, char **argv, Call *call);

// The option of id as the command spells it.
const char *optionName(const Call &call, OptionId id);

// The complaint on standard error, then the command's usage; returns 2.
int misuse(const Call &call, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A finite number, the whole of text. 0 when it is not, reported with name.
int parseNumber(const Call &call, const char *name, const char *text, double *out);

// An option's value as a number, when given; *out unchanged when not. 0 when
// it does not read, reported.
int optionNumber(const Call &call, OptionId id, double *out);

// --fs: the sample rate the command's frequencies are in, 44100 Hz when not
// given. 0 when it does not read or lies outside the rates there are,
// reported with the range.
int optionRate(const Call &call, double *fs);

// A line given as one argument: one to four finite numbers (all four with
// needAll), read into the section as the viewer reads them, fields not given
// staying at Polezo's start values (0). 0 when it does not read, reported.
int parseLineArgument(const Call &call, const char *name, const char *text, int needAll, Section *s);

// The LINE operand when the command was given one, else each parameter line
// of standard input read as Polezo reads it (readSectionLine): each called
// with context for every one. 0 when done, else the exit status: 2 for a
// LINE that does not read, 1 for a failed read (said on standard error).
int forEachLine(const Call &call, void (*each)(void *context, Section s), void *context);
// The one reader of standard input, which holds what was read ahead of it.
LineInput *standardInput();

// The filter one command looks at: its LINE operand if given, else the last
// line of standard input, refused with "<refusal>: why" when it is not a
// filter. 0 when it is one, else the exit status (2 a LINE that does not
// read, 1 a failed read or no filter).
int lineToExamine(const Call &call, const char *refusal, Section *s);

// Why a filter that is not stable has no response (no peak, no gain at a
// frequency to normalise to); null for a stable one.
const char *noResponseReason(Stability stability);

// The line on standard output, flushed; 0 when the write failed.
int printLine(Section s);

void describeDb(double v, char *buf, size_t size);

// An argument as a message shows it: control characters as C escapes, so
// that a terminal prints what was typed; a long one cut short.
struct Shown {
    char text[200];
};
Shown shown(const char *arg);

// Standard output written out, or the failure said on standard error: the
// status to leave with, 1 when it failed.
int finishOutput(int status);

// ---- the commands -----------------------------------------------------------

int runDesign(const Call &call);      // design_command.cpp
const char *designNameAt(int i);
int runFamily(const Call &call);      // family_command.cpp
const char *familyNameAt(int i);
int familyShows(const char *name, OptionId id);
int runEq(const Call &call);
int runLines(const Call &call);       // cascade_command.cpp
int runImport(const Call &call);
// The cascade on standard output: its text, or with --export FMT [--double]
// in that format. The exit status.
int printCascade(const Call &call, const Cascade &c);
// Standard input as a cascade when it begins with the cascade's header:
// 1 and *c read (or the status of a refusal in *status, said on standard
// error); 0 when it is plain lines, which are then read as ever.
int stdinCascade(Cascade *c, int *status);
// info's report of a cascade: each section, then the whole. The exit status.
int printCascadeInfo(const Cascade &c);
int designShows(const char *name, OptionId id);
// A design's call read into *r (F0, the width, gain and slope, --fs): 0, or
// the status of the misuse reported.
int readDesignRequest(const Call &call, DesignRequest *r);
int runInfo(const Call &call);        // analysis_commands.cpp
int runResponse(const Call &call);
int runSweep(const Call &call);       // sweep_command.cpp
int runFilter(const Call &call);      // filter_command.cpp
// filter --cascade FILE IN OUT, in cascade_command.cpp.
int runCascadeFilter(const Call &call);
int runExport(const Call &call);      // export_command.cpp
int runStep(const Call &call);        // time_command.cpp
int runImpulse(const Call &call);

// --arith A [--rounding floor|nearest], in target_command.cpp: the target
// arithmetic a command reports or renders in.
struct TargetChoice {
    int given;          // --arith given
    Arith arith;
    Rounding rounding;
};
// 0 when misused, reported.
int readTargetChoice(const Call &call, TargetChoice *t);
// The line as the one stage the target runs, gain folded into b.
Stage lineStage(Section s, double gain);
// info's report of the target: the integers, the roots moved, the gains,
// headroom, limit cycles and noise, of a line at fs or of a cascade at its
// own rate. 0 when the coefficients cannot be held.
int reportTarget(Section s, const TargetChoice &t, double fs);
int reportCascadeTarget(const Cascade &c, const TargetChoice &t);
// The cascade's sections as the target's stages, its gain in the first;
// returns how many.
int cascadeStages(const Cascade &c, Stage *out);

// An --export or --format FMT [--double] read, in command.cpp for every
// command that writes one: 0 when misused, and reported.
int readExportFormat(const Call &call, OptionId id, ExportFormat *f);
// A design's --export, in export_command.cpp: the design written out in the
// format, its gain included; returns the exit status.
int printDesignExport(ExportFormat f, int useDouble, const Design &d);

#endif
