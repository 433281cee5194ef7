// polezo-design: filter designs as lines for Polezo, and what a line does.
//
//   polezo-design notch 60 --q 30 | Polezo
//   polezo-design lowpass 1000 | polezo-design info
//
// main() finds the subcommand in kCommands below; each entry parses its own
// arguments and returns the exit status: 0, 1 for a design the section
// cannot express, 2 for misuse. What goes to standard output is meant for
// another program (a line, CSV) or for reading (info), and nothing else goes
// there; errors go to standard error, prefixed with the program's name.
#include "analysis.h"
#include "design.h"
#include "line_protocol.h"
#include "section.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ---- constants and state ----------------------------------------------------

static const char kProgram[] = "polezo-design";
static const int kMaxPositional = 4;             // operands one subcommand can take
static const int kMaxPoints = 1000000;           // response rows
static const double kMaxSweepSeconds = 86400;    // a day
static const double kMaxSweepRate = 1000;        // lines a second, more than any display shows

static int reportsGiven;                         // info: reports printed so far, to space them

// ---- the table --------------------------------------------------------------

typedef int (*CommandFn)(const char *name, int argc, char **argv);

struct Command {
    const char *name;
    CommandFn run;
    const char *usage;
};

static int runDesign(const char *name, int argc, char **argv);
static int runInfo(const char *name, int argc, char **argv);
static int runResponse(const char *name, int argc, char **argv);
static int runSweep(const char *name, int argc, char **argv);

static const Command kCommands[] = {
    {"resonator", runDesign, "resonator F0 [--q Q | --bw HZ] [-v]"},
    {"bandpass", runDesign, "bandpass F0 [--q Q | --bw HZ] [-v]"},
    {"notch", runDesign, "notch F0 [--q Q | --bw HZ] [-v]"},
    {"lowpass", runDesign, "lowpass F0 [--q Q | --bw HZ] [-v]"},
    {"highpass", runDesign, "highpass F0 [--q Q | --bw HZ] [-v]"},
    {"allpass", runDesign, "allpass F0 [--q Q | --bw HZ] [-v]"},
    {"peak", runDesign, "peak F0 [--q Q | --bw HZ] [--gain DB] [-v]"},
    {"lowshelf", runDesign, "lowshelf F0 [--gain DB] [--slope S] [-v]"},
    {"highshelf", runDesign, "highshelf F0 [--gain DB] [--slope S] [-v]"},
    {"dcblock", runDesign, "dcblock F0 [-v]"},
    {"info", runInfo, "info [LINE]"},
    {"response", runResponse, "response [LINE] [--points N] [--linear]"},
    {"sweep", runSweep, "sweep FROM TO --seconds S [--rate HZ]"},
};
static const int kCommandCount = sizeof kCommands / sizeof kCommands[0];

// ---- messages ---------------------------------------------------------------

static void usage(FILE *out)
{
    for (int i = 0; i < kCommandCount; i++)
        fprintf(out, "%s %s %s\n", i == 0 ? "usage:" : "      ", kProgram, kCommands[i].usage);
    fprintf(out, "       %s -h | --help | --version\n", kProgram);
}

static void complain(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "%s: ", kProgram);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
}

static const Command *findCommand(const char *name)
{
    for (int i = 0; i < kCommandCount; i++)
        if (strcmp(kCommands[i].name, name) == 0)
            return &kCommands[i];
    return nullptr;
}

// A misuse inside a subcommand: the complaint, then that subcommand's usage.
static int misuse(const char *command, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "%s: ", kProgram);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    const Command *c = findCommand(command);
    if (c)
        fprintf(stderr, "usage: %s %s\n", kProgram, c->usage);
    return 2;
}

// ---- arguments --------------------------------------------------------------

// The options one subcommand takes; value is null until given.
struct Option {
    const char *name;
    int takesValue;
    const char *value;
    int given;
};

// A word that reads as a number is an operand even when it begins with '-'.
static int looksNumeric(const char *s)
{
    return s[0] == '-' && (s[1] == '.' || (s[1] >= '0' && s[1] <= '9'));
}

// Sorts argv into operands and the given options ("--q 30" or "--q=30").
// 0 when done, else the exit status of the misuse it has reported.
static int parseArguments(const char *command, int argc, char **argv, Option *options, int optionCount,
                          const char **operands, int *operandCount)
{
    *operandCount = 0;
    int onlyOperands = 0;
    for (int i = 0; i < argc; i++) {
        const char *arg = argv[i];
        if (!onlyOperands && strcmp(arg, "--") == 0) {
            onlyOperands = 1;
            continue;
        }
        if (onlyOperands || arg[0] != '-' || arg[1] == 0 || looksNumeric(arg)) {
            if (*operandCount == kMaxPositional)
                return misuse(command, "too many arguments: %s", arg);
            operands[(*operandCount)++] = arg;
            continue;
        }
        const char *eq = strchr(arg, '=');
        size_t len = eq ? (size_t)(eq - arg) : strlen(arg);
        Option *o = nullptr;
        for (int k = 0; k < optionCount; k++)
            if (strlen(options[k].name) == len && strncmp(options[k].name, arg, len) == 0)
                o = &options[k];
        if (!o)
            return misuse(command, "%.*s: no such option for %s", (int)len, arg, command);
        if (o->given)
            return misuse(command, "%s: given twice", o->name);
        o->given = 1;
        if (!o->takesValue) {
            if (eq)
                return misuse(command, "%s: takes no value", o->name);
            continue;
        }
        if (eq)
            o->value = eq + 1;
        else if (i + 1 < argc)
            o->value = argv[++i];
        else
            return misuse(command, "%s: needs a value", o->name);
    }
    return 0;
}

// A finite number, the whole of text. 0 when it is not, reported with name.
static int parseNumber(const char *command, const char *name, const char *text, double *out)
{
    char *end;
    errno = 0;
    double v = strtod(text, &end);
    if (end == text || *end != 0 || text[0] == ' ' || text[0] == '\t' || text[0] == '\n') {
        misuse(command, "%s: \"%s\" is not a number", name, text);
        return 0;
    }
    // An underflow is a number all the same; an overflow is not.
    if (!std::isfinite(v) || (errno == ERANGE && fabs(v) >= 1)) {
        misuse(command, "%s: \"%s\" is not a finite number", name, text);
        return 0;
    }
    *out = v;
    return 1;
}

// A line given as one argument: one to four finite numbers, read into the
// section the way the viewer reads them, fields not given staying at
// Polezo's start values (0).
static int parseLineArgument(const char *command, const char *name, const char *text, int needAll, Section *s)
{
    char copy[1024];
    if (snprintf(copy, sizeof copy, "%s", text) >= (int)sizeof copy) {
        misuse(command, "%s: too long", name);
        return 0;
    }
    int fields = 0;
    for (char *tok = strtok(copy, " \t\n"); tok; tok = strtok(nullptr, " \t\n")) {
        double v;
        if (++fields > PARAM_COUNT) {
            misuse(command, "%s: \"%s\" has more than four numbers", name, text);
            return 0;
        }
        char field[64];
        snprintf(field, sizeof field, "%s (field %d)", name, fields);
        if (!parseNumber(command, field, tok, &v))
            return 0;
    }
    if (fields == 0 || (needAll && fields < PARAM_COUNT)) {
        misuse(command, "%s: \"%s\" must be %s: pole Hz, pole radius, zero Hz, zero radius", name, text,
               needAll ? "four numbers" : "one to four numbers");
        return 0;
    }
    Section start = {0, 0, 0, 0};
    *s = start;
    parseSectionLine(text, s);
    return 1;
}

static int printLine(Section s)
{
    char line[128];
    formatSectionLine(s, line, sizeof line);
    fputs(line, stdout);
    return fflush(stdout) == 0;
}

// ---- designs ----------------------------------------------------------------

static void describeDb(double v, char *buf, size_t size)
{
    snprintf(buf, size, "%+.2f dB", v);
}

// What the line leaves out and where its pairs sit, for a person.
static void reportDesign(FILE *out, const DesignRequest &r, const Design &d)
{
    fprintf(out, "%s at %g Hz", designTypeName(r.type), r.f0);
    if (designTakesWidth(r.type))
        fprintf(out, r.width == WIDTH_Q ? ", Q %g" : ", bandwidth %g Hz", r.widthValue);
    if (designTakesGain(r.type))
        fprintf(out, ", %+g dB", r.gainDb);
    if (designTakesSlope(r.type))
        fprintf(out, ", slope %g", r.slope);
    fputc('\n', out);
    fprintf(out, "  b      %.9g %.9g %.9g\n", d.b[0], d.b[1], d.b[2]);
    fprintf(out, "  a      %.9g %.9g %.9g\n", d.a[0], d.a[1], d.a[2]);
    char db[32];
    describeDb(20 * log10(fabs(d.gain)), db, sizeof db);
    fprintf(out, "  gain   %.9g (%s): the design is this times the line's filter\n", d.gain, db);
    fprintf(out, "  poles  %.6g Hz, radius %.9g (f0 %g Hz)\n", d.poleHz, d.line.poleRadius, r.f0);
    if (sectionHasFixedZeros(d.line))
        fprintf(out, "  zeros  0 Hz and 22050 Hz, the fixed zeros\n");
    else
        fprintf(out, "  zeros  %.6g Hz, radius %.9g\n", d.zeroHz, d.line.zeroRadius);
}

static int runDesign(const char *name, int argc, char **argv)
{
    DesignType type;
    designTypeFromName(name, &type);
    Option options[] = {
        {"--q", 1, nullptr, 0},     {"--bw", 1, nullptr, 0},      {"--gain", 1, nullptr, 0},
        {"--slope", 1, nullptr, 0}, {"-v", 0, nullptr, 0},        {"--verbose", 0, nullptr, 0},
    };
    Option &q = options[0], &bw = options[1], &gain = options[2], &slope = options[3];
    const char *operands[kMaxPositional];
    int n;
    int status = parseArguments(name, argc, argv, options, 6, operands, &n);
    if (status)
        return status;
    if (n != 1)
        return misuse(name, n == 0 ? "F0 is missing" : "one F0 only");
    if ((q.given || bw.given) && !designTakesWidth(type))
        return misuse(name, "%s: %s takes no width", q.given ? "--q" : "--bw", name);
    if (q.given && bw.given)
        return misuse(name, "--q and --bw exclude each other");
    if (gain.given && !designTakesGain(type))
        return misuse(name, "--gain: %s takes no gain", name);
    if (slope.given && !designTakesSlope(type))
        return misuse(name, "--slope: %s takes no slope", name);

    double f0;
    if (!parseNumber(name, "F0", operands[0], &f0))
        return 2;
    DesignRequest r = defaultDesignRequest(type, f0);
    if (q.given && !parseNumber(name, "--q", q.value, &r.widthValue))
        return 2;
    if (bw.given) {
        r.width = WIDTH_BANDWIDTH_HZ;
        if (!parseNumber(name, "--bw", bw.value, &r.widthValue))
            return 2;
    }
    if (gain.given && !parseNumber(name, "--gain", gain.value, &r.gainDb))
        return 2;
    if (slope.given && !parseNumber(name, "--slope", slope.value, &r.slope))
        return 2;

    Design d = makeDesign(r);
    if (!d.ok) {
        complain("%s", d.reason);
        return 1;
    }
    if (options[4].given || options[5].given)
        reportDesign(stderr, r, d);
    return printLine(d.line) ? 0 : 1;
}

// ---- analysis of a line -----------------------------------------------------

static void reportRoot(const char *what, const Root &r)
{
    printf("%-13s%.9g %+.9gj  radius %.9g  angle %.9g rad  %.6g Hz\n", what, r.re + 0.0, r.im + 0.0, r.radius,
           r.angle + 0.0, r.hz + 0.0);
}

static void reportLine(Section s)
{
    char line[128];
    formatSectionLine(s, line, sizeof line);
    SectionCoefficients c = sectionCoefficients(s);
    TransferFunction t = transferFunction(c);
    SectionRoots roots = sectionRoots(c);
    printf("%-13s%s", "line", line);
    // + 0.0: a zero radius gives -0, which is no different to read.
    printf("%-13sa1 %.9g  a2 %.9g  b1 %.9g  b2 %.9g\n", "coefficients", c.a1 + 0.0, c.a2 + 0.0, c.b1 + 0.0,
           c.b2 + 0.0);
    printf("%-13s%.9g %.9g %.9g\n", "b", t.b[0], t.b[1] + 0.0, t.b[2] + 0.0);
    printf("%-13s%.9g %.9g %.9g\n", "a", t.a[0], t.a[1] + 0.0, t.a[2] + 0.0);
    reportRoot("pole", roots.poles[0]);
    reportRoot("pole", roots.poles[1]);
    reportRoot("zero", roots.zeros[0]);
    reportRoot("zero", roots.zeros[1]);
    printf("%-13s%s\n", "stability", stabilityName(sectionStability(c)));
    char db[32];
    Peak peak = sectionPeak(c);
    describeDb(peak.db, db, sizeof db);
    printf("%-13s%s at %.6g Hz\n", "peak", db, peak.hz);
    describeDb(sectionResponse(c, 0).db, db, sizeof db);
    printf("%-13s%s\n", "at 0 Hz", db);
    describeDb(sectionResponse(c, 22050).db, db, sizeof db);
    printf("%-13s%s\n", "at 22050 Hz", db);
    double bw = poleBandwidthHz(c);
    if (std::isnan(bw))
        printf("%-13snone: the pole pair does not resonate\n", "bandwidth");
    else
        printf("%-13s%.6g Hz at -3 dB, the pole pair alone\n", "bandwidth", bw);
}

// Reads standard input as Polezo does: "/" lines pass it by, "Exit" ends it,
// and every other line sets what it converts. each is called after every
// parameter line; returns the section at the end.
static Section readLines(void (*each)(Section))
{
    Section s = {0, 0, 0, 0};
    char *line = nullptr;
    size_t size = 0;
    while (getline(&line, &size, stdin) >= 0) {
        LineKind kind = classifyLine(line);
        if (kind == LINE_EXIT)
            break;
        if (kind == LINE_PASS_THROUGH)
            continue;
        parseSectionLine(line, &s);
        if (each)
            each(s);
    }
    free(line);
    return s;
}

static void reportNext(Section s)
{
    if (reportsGiven++)
        putchar('\n');
    reportLine(s);
}

static int runInfo(const char *name, int argc, char **argv)
{
    const char *operands[kMaxPositional];
    int n;
    int status = parseArguments(name, argc, argv, nullptr, 0, operands, &n);
    if (status)
        return status;
    if (n > 1)
        return misuse(name, "one LINE only; quote it: \"F R FZ RZ\"");
    if (n == 1) {
        Section s;
        if (!parseLineArgument(name, "LINE", operands[0], 0, &s))
            return 2;
        reportLine(s);
    } else {
        readLines(reportNext);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}

static int runResponse(const char *name, int argc, char **argv)
{
    Option options[] = {{"--points", 1, nullptr, 0}, {"--linear", 0, nullptr, 0}};
    const char *operands[kMaxPositional];
    int n;
    int status = parseArguments(name, argc, argv, options, 2, operands, &n);
    if (status)
        return status;
    if (n > 1)
        return misuse(name, "one LINE only; quote it: \"F R FZ RZ\"");
    double points = 512;
    if (options[0].given && !parseNumber(name, "--points", options[0].value, &points))
        return 2;
    if (!(points == floor(points) && points >= 2 && points <= kMaxPoints))
        return misuse(name, "--points: \"%s\" must be a whole number from 2 to %d", options[0].value, kMaxPoints);
    Section s;
    if (n == 1) {
        if (!parseLineArgument(name, "LINE", operands[0], 0, &s))
            return 2;
    } else {
        s = readLines(nullptr);
    }
    SectionCoefficients c = sectionCoefficients(s);
    int count = (int)points;
    int linear = options[1].given;
    printf("hz,db,phase_deg\n");
    for (int i = 0; i < count; i++) {
        double x = (double)i / (count - 1);
        double hz = linear ? 22050 * x : 20 * pow(22050.0 / 20, x);
        if (i == count - 1)
            hz = 22050;
        ResponsePoint p = sectionResponse(c, hz);
        printf("%.9g,%.9g,%.9g\n", hz, p.db, p.phaseDeg + 0.0);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}

// ---- sweep ------------------------------------------------------------------

static void addSeconds(struct timespec *t, double seconds)
{
    double whole = floor(seconds);
    t->tv_sec += (time_t)whole;
    t->tv_nsec += (long)((seconds - whole) * 1e9);
    if (t->tv_nsec >= 1000000000) {
        t->tv_sec++;
        t->tv_nsec -= 1000000000;
    }
}

// Line k is due at start + k / rate on the monotonic clock; a late line goes
// out at once and the ones after it keep their own times, so lateness never
// adds up and the last line comes at S seconds or as soon after as it can.
static int runSweep(const char *name, int argc, char **argv)
{
    Option options[] = {{"--seconds", 1, nullptr, 0}, {"--rate", 1, nullptr, 0}};
    const char *operands[kMaxPositional];
    int n;
    int status = parseArguments(name, argc, argv, options, 2, operands, &n);
    if (status)
        return status;
    if (n != 2)
        return misuse(name, n < 2 ? "FROM and TO are both needed" : "FROM and TO only; quote each line");
    if (!options[0].given)
        return misuse(name, "--seconds is needed");
    Section from, to;
    if (!parseLineArgument(name, "FROM", operands[0], 1, &from) || !parseLineArgument(name, "TO", operands[1], 1, &to))
        return 2;
    double seconds, rate = 60;
    if (!parseNumber(name, "--seconds", options[0].value, &seconds))
        return 2;
    if (options[1].given && !parseNumber(name, "--rate", options[1].value, &rate))
        return 2;
    if (!(seconds >= 0 && seconds <= kMaxSweepSeconds))
        return misuse(name, "--seconds: \"%s\" must be from 0 to %g", options[0].value, kMaxSweepSeconds);
    if (!(rate > 0 && rate <= kMaxSweepRate))
        return misuse(name, "--rate: \"%s\" must be above 0 and at most %g lines per second", options[1].value,
                      kMaxSweepRate);
    if (sectionHasFixedZeros(from) != sectionHasFixedZeros(to))
        return misuse(name, "the fixed zeros (-1 -1) cannot move: give them at both ends or at neither");

    long lines = lround(seconds * rate);  // intervals, one line more
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long k = 0; k <= lines; k++) {
        double t = lines ? (double)k / lines : 1;
        if (k > 0) {
            struct timespec due = start;
            addSeconds(&due, seconds * t);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
            }
        }
        if (!printLine(sweepSection(from, to, t)))
            return 1;
        if (lines == 0)
            break;
    }
    return 0;
}

// ---- main -------------------------------------------------------------------

int main(int argc, char **argv)
{
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return 0;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s %s\n", kProgram, POLEZO_VERSION);
            return 0;
        }
    }
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const Command *c = findCommand(argv[1]);
    if (!c) {
        complain("%s: no such design or command", argv[1]);
        usage(stderr);
        return 2;
    }
    return c->run(c->name, argc - 2, argv + 2);
}
