// What polezo-design's subcommands share. Each command is a row of the
// table in polezo_design.cpp saying what it takes (operands, options,
// standard input) and a function in a file of its own. main sorts the
// arguments against the row, checks what the row says, runs the function
// and checks standard output once; the function holds only its own job and
// returns the exit status: 0, 1 for a request refused, 2 for misuse.
//
// A new command: an OptionId for each new option (with its kOptions row in
// command.cpp), a row in kCommands and its function below.
#ifndef POLEZO_DESIGN_COMMAND_H
#define POLEZO_DESIGN_COMMAND_H

#include "design.h"
#include "export.h"
#include "section.h"

#include <cstddef>
#include <cstdio>

extern const char kProgram[];

// Every option of every command, in the order the usage shows them.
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
    OPT_LINEAR,
    OPT_COLUMNS,
    OPT_SAMPLES,
    OPT_SECONDS,
    OPT_RATE,
    OPT_NO_WAIT,
    OPT_LINES,
    OPT_LEVEL,
    OPT_RAW,
    OPTION_COUNT,
};

#define OPTION(id) (1u << (id))

enum OptionShown {
    SHOWN,          // "[--points N]", or without brackets when needed
    SHOWN_AS_OR,    // inside the previous option's brackets: "[--q Q | --bw HZ]"
    NOT_SHOWN,      // a second spelling
};

struct OptionInfo {
    const char *name;
    const char *value;  // its value's name in the usage; null: it takes none
    OptionShown shown;
};

extern const OptionInfo kOptions[OPTION_COUNT];

const int kMaxOperands = 4;  // more is misuse whatever the command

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
    const char *name;          // null: every design type, each by its own name
    int (*run)(const Call &call);
    const char *operands;      // as the usage shows them
    int fewest, most;          // operands it takes
    const char *tooFew;        // what misuse says outside those
    const char *tooMany;
    unsigned options;          // the OPTION bits it takes
    unsigned needed;           // of those, the ones it cannot run without
    int readsInput;            // reads standard input when given no operand
    // Whether the usage line for name shows an option; null: all it takes.
    int (*shows)(const char *name, OptionId id);
};

// The commands, in polezo_design.cpp; null for a name that is none.
const Command *findCommand(const char *name);

// "usage: polezo-design NAME ..." for the command called by name, with lead
// in front ("usage:" or the indent under it).
void printUsage(FILE *out, const char *lead, const Command &c, const char *name);

// ---- what the commands share, in command.cpp --------------------------------

// Sorts argv into call's operands and options ("--q 30" or "--q=30").
// 0 when done, else the status of the misuse it has reported.
int sortArguments(const Command &c, const char *name, int argc, char **argv, Call *call);

// The complaint on standard error, then the command's usage; returns 2.
int misuse(const Call &call, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A finite number, the whole of text. 0 when it is not, reported with name.
int parseNumber(const Call &call, const char *name, const char *text, double *out);

// An option's value as a number, when given; *out unchanged when not. 0 when
// it does not read, reported.
int optionNumber(const Call &call, OptionId id, double *out);

// A line given as one argument: one to four finite numbers (all four with
// needAll), read into the section as the viewer reads them, fields not given
// staying at Polezo's start values (0). 0 when it does not read, reported.
int parseLineArgument(const Call &call, const char *name, const char *text, int needAll, Section *s);

// Reads standard input as Polezo does (readSectionLine). each (if any) is
// called after every parameter line, and *last (if any) holds the section
// at the end. 0 when reading failed, said on standard error.
int readSections(void (*each)(Section), Section *last);

// The filter one command looks at: its LINE operand if given, else the last
// line of standard input, refused with "<refusal>: why" when it is not a
// filter. 0 when it is one, else the exit status (2 a LINE that does not
// read, 1 a failed read or no filter).
int lineToExamine(const Call &call, const char *refusal, Section *s);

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
int designShows(const char *name, OptionId id);
int runInfo(const Call &call);        // analysis_commands.cpp
int runResponse(const Call &call);
int runSweep(const Call &call);       // sweep_command.cpp
int runFilter(const Call &call);      // filter_command.cpp
int runExport(const Call &call);      // export_command.cpp
int runStep(const Call &call);        // time_command.cpp
int runImpulse(const Call &call);

// A design's --export FMT [--double], in export_command.cpp: the format read
// (0 when misused, and reported), then the design written out in it, its
// gain included; that returns the exit status.
int readExportFormat(const Call &call, OptionId id, ExportFormat *f);
int printDesignExport(ExportFormat f, int useDouble, const Design &d);

#endif
