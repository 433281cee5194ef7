// polezo-design info and response: what a line does, as a report for a
// person or as CSV in the columns asked for, of a line given as an argument
// or of the lines on standard input as Polezo would show them.
#include "analysis.h"
#include "command.h"
#include "cascade_response.h"
#include "constants.h"
#include "quantized.h"

#include <cmath>
#include <cstring>
#include <err.h>
#include <string>
#include <vector>

static const int kMaxPoints = 1000000;  // response rows

static void reportRoot(const char *what, const Root &r, double fs)
{
    printf("%-13s%.9g %+.9gj  radius %.9g  angle %.9g rad  %.6g Hz\n", what, r.re + 0.0, r.im + 0.0, r.radius,
           r.angle + 0.0, rootHzAt(r, fs) + 0.0);
}

// The report's frequencies are in Hz at fs.
static void reportLine(Section s, double fs)
{
    char line[128], why[128];
    if (!sectionUsable(s, why, sizeof why)) {
        printf("%-13snot a filter: %s\n", "line", why);
        return;
    }
    formatSectionLine(s, line, sizeof line);
    SectionCoefficients c = sectionCoefficients(s);
    TransferFunction t = transferFunction(c);
    SectionRoots roots = sectionRoots(c);
    printf("%-13s%s", "line", line);
    printf("%-13s%.9g Hz\n", "rate", fs);
    // + 0.0: a zero radius gives -0, which is no different to read.
    printf("%-13sa1 %.9g  a2 %.9g  b1 %.9g  b2 %.9g\n", "coefficients", c.a1 + 0.0, c.a2 + 0.0, c.b1 + 0.0,
           c.b2 + 0.0);
    printf("%-13s%.9g %.9g %.9g\n", "b", t.b[0], t.b[1] + 0.0, t.b[2] + 0.0);
    printf("%-13s%.9g %.9g %.9g\n", "a", t.a[0], t.a[1] + 0.0, t.a[2] + 0.0);
    reportRoot("pole", roots.poles[0], fs);
    reportRoot("pole", roots.poles[1], fs);
    reportRoot("zero", roots.zeros[0], fs);
    reportRoot("zero", roots.zeros[1], fs);
    Stability stability = sectionStability(c);
    printf("%-13s%s\n", "stability", stabilityName(stability));
    // Peak, gains and bandwidth describe a filter whose output settles.
    if (noResponseReason(stability)) {
        printf("%-13snone: %s\n", "response", noResponseReason(stability));
        return;
    }
    char db[32];
    Peak peak = sectionPeakAt(c, fs);
    describeDb(peak.db, db, sizeof db);
    printf("%-13s%s at %.6g Hz\n", "peak", db, peak.hz);
    describeDb(sectionResponse(c, 0).db, db, sizeof db);
    printf("%-13s%s\n", "at 0 Hz", db);
    describeDb(sectionResponse(c, kNyquistHz).db, db, sizeof db);
    char atNyquist[32];
    snprintf(atNyquist, sizeof atNyquist, "at %g Hz", fs / 2);
    printf("%-13s%s\n", atNyquist, db);
    double bw = poleBandwidthAt(c, fs);
    if (std::isnan(bw))
        printf("%-13snone: the pole pair does not resonate\n", "bandwidth");
    else
        printf("%-13s%.6g Hz at -3 dB, the pole pair alone\n", "bandwidth", bw);
}

struct InfoRun {
    int reportsGiven;
    TargetChoice target;    // --arith
    int targetsRefused;     // lines the target cannot hold
    double fs;              // --fs: the rate its frequencies are at
};

// Each report after the first a blank line below the one before; with
// --arith, the target's report after the line's.
static void reportNext(void *context, Section s)
{
    InfoRun *run = (InfoRun *)context;
    if (run->reportsGiven++)
        putchar('\n');
    reportLine(s, run->fs);
    char why[128];
    if (run->target.given && sectionUsable(s, why, sizeof why) && !reportTarget(s, run->target, run->fs))
        run->targetsRefused++;
}

int runInfo(const Call &call)
{
    InfoRun run = {};
    if (!readTargetChoice(call, &run.target) || !optionRate(call, &run.fs))
        return 2;
    Cascade cascade;
    int status;
    if (!call.operandCount && stdinCascade(&cascade, &status)) {
        if (status)
            return status;
        if (call.given[OPT_FS] && run.fs != cascade.fs)
            return misuse(call, "--fs: the cascade is at its own rate, %.9g Hz", cascade.fs);
        status = printCascadeInfo(cascade);
        if (status == 0 && run.target.given && !reportCascadeTarget(cascade, run.target))
            return 1;
        return status;
    }
    status = forEachLine(call, reportNext, &run);
    return status ? status : run.targetsRefused ? 1 : 0;
}

// ---- response: the columns ---------------------------------------------------

struct Row {
    double hz;
    ResponsePoint p;
    double delay;  // samples; NaN exactly at a zero on the unit circle
    CascadePoint target;   // with --arith
    double fs;
};

struct Column {
    const char *name;
    double (*value)(const Row &r);
};

static double hzOf(const Row &r)
{
    return r.hz;
}

static double dbOf(const Row &r)
{
    return r.p.db;
}

static double phaseOf(const Row &r)
{
    return r.p.phaseDeg + 0.0;
}

static double delayOf(const Row &r)
{
    return r.delay + 0.0;
}

static double delayMsOf(const Row &r)
{
    return r.delay * 1000 / r.fs + 0.0;
}

static double targetDbOf(const Row &r)
{
    return r.target.db;
}

static double targetPhaseOf(const Row &r)
{
    return r.target.phaseDeg + 0.0;
}

static const Column kColumns[] = {
    {"hz", hzOf},
    {"db", dbOf},
    {"phase_deg", phaseOf},
    {"group_delay_samples", delayOf},
    {"group_delay_ms", delayMsOf},
    {"target_db", targetDbOf},
    {"target_phase_deg", targetPhaseOf},
};
static const int kTargetColumns = 2;   // the last, with --arith only
static const int kDefaultColumns = 4;  // before them, the rest only when asked for
static const int kColumnCount = sizeof kColumns / sizeof kColumns[0];

static std::string columnList(void)
{
    std::string list;
    for (int i = 0; i < kColumnCount; i++)
        list += std::string(i ? ", " : "") + kColumns[i].name;
    return list;
}

// "hz,db" into column indices, in the order given. The count, or 0 when a
// name is unknown or given twice, reported.
static int readColumns(const Call &call, const char *text, int out[kColumnCount])
{
    int count = 0;
    const char *p = text;
    for (;;) {
        size_t len = strcspn(p, ",");
        int found = -1;
        for (int i = 0; i < kColumnCount; i++)
            if (strlen(kColumns[i].name) == len && strncmp(kColumns[i].name, p, len) == 0)
                found = i;
        if (found < 0) {
            std::string name(p, len);
            misuse(call, "--columns: \"%s\" is not a column; the columns are %s", shown(name.c_str()).text,
                   columnList().c_str());
            return 0;
        }
        for (int k = 0; k < count; k++)
            if (out[k] == found) {
                misuse(call, "--columns: %s given twice", kColumns[found].name);
                return 0;
            }
        out[count++] = found;
        if (p[len] == 0)
            return count;
        p += len + 1;
    }
}

// The group delay has no value exactly at a zero on the unit circle, where
// the phase jumps by 180 degrees: the cell says so.
static void printValue(double v)
{
    if (std::isnan(v))
        fputs("undefined", stdout);
    else
        printf("%.9g", v);
}

// "100,1000.5,22050" into frequencies, each from 0 to fs / 2. The count,
// or 0 when one does not read, reported.
static int readFrequencies(const Call &call, const char *text, double fs, std::vector<double> *out)
{
    double nyquist = fs / 2;
    for (const char *p = text;;) {
        size_t len = strcspn(p, ",");
        std::string field(p, len);
        double hz;
        if (!parseNumber(call, "--at", field.c_str(), &hz))
            return 0;
        if (!(hz >= 0 && hz <= nyquist)) {
            misuse(call, "--at: %s Hz must be from 0 to %g Hz", shown(field.c_str()).text, nyquist);
            return 0;
        }
        out->push_back(hz);
        if (p[len] == 0)
            return (int)out->size();
        p += len + 1;
    }
}

int runResponse(const Call &call)
{
    if (call.given[OPT_AT] && (call.given[OPT_POINTS] || call.given[OPT_LINEAR]))
        return misuse(call, "--at: not with %s, which place rows of their own", call.given[OPT_POINTS] ? "--points" : "--linear");
    double fs;
    if (!optionRate(call, &fs))
        return 2;
    std::vector<double> at;
    if (call.given[OPT_AT] && !readFrequencies(call, call.value[OPT_AT], fs, &at))
        return 2;
    double points = 512;
    if (!optionNumber(call, OPT_POINTS, &points))
        return 2;
    if (!(points == floor(points) && points >= 2 && points <= kMaxPoints))
        return misuse(call, "--points: \"%s\" must be a whole number from 2 to %d", shown(call.value[OPT_POINTS]).text,
                      kMaxPoints);
    TargetChoice target;
    if (!readTargetChoice(call, &target))
        return 2;
    int columns[kColumnCount] = {0, 1, 2, 3, kColumnCount - 2, kColumnCount - 1};
    int columnCount = target.given ? kDefaultColumns + kTargetColumns : kDefaultColumns;
    if (call.given[OPT_COLUMNS] && !(columnCount = readColumns(call, call.value[OPT_COLUMNS], columns)))
        return 2;
    for (int k = 0; k < columnCount && !target.given; k++)
        if (columns[k] >= kColumnCount - kTargetColumns)
            return misuse(call, "--columns: %s needs --arith", kColumns[columns[k]].name);
    Cascade cascade;
    int status;
    if (!call.operandCount && stdinCascade(&cascade, &status)) {
        if (status)
            return status;
        static Quantized cq;
        if (target.given) {
            static Stage st[kMaxStages];
            int n = cascadeStages(cascade, st);
            char why[256];
            if (!quantizeCascade(st, n, target.arith, &cq, why, sizeof why)) {
                warnx("no response in %s: %s", kAriths[target.arith].name, why);
                return 1;
            }
        }
        if (call.given[OPT_FS] && fs != cascade.fs)
            return misuse(call, "--fs: the cascade is at its own rate, %.9g Hz", cascade.fs);
        if (!cascadeStable(cascade)) {
            warnx("no response: a section's poles are on or outside the unit circle");
            return 1;
        }
        int count = at.empty() ? (int)points : (int)at.size();
        int sections = call.given[OPT_SECTIONS] ? cascade.count : 0;
        double nyquist = cascade.fs / 2;
        for (int k = 0; k < columnCount; k++)
            printf("%s%c", kColumns[columns[k]].name, k + 1 < columnCount || sections ? ',' : '\n');
        for (int j = 0; j < sections; j++)
            printf("db_%d%c", j + 1, j + 1 < sections ? ',' : '\n');
        for (int i = 0; i < count; i++) {
            double x = (double)i / (count - 1);
            double hz = call.given[OPT_LINEAR] ? nyquist * x : 20 * pow(nyquist / 20, x);
            if (i == count - 1)
                hz = nyquist;
            if (!at.empty())
                hz = at[i];
            CascadeResponse r = cascadeResponse(cascade, hz);
            Row row = {hz, {r.db, r.phaseDeg}, cascadeGroupDelay(cascade, hz), {NAN, NAN}, cascade.fs};
            if (target.given)
                row.target = cascadeResponse(cq.value, cq.stages, hz, cascade.fs);
            for (int k = 0; k < columnCount; k++) {
                printValue(kColumns[columns[k]].value(row));
                putchar(k + 1 < columnCount || sections ? ',' : '\n');
            }
            for (int j = 0; j < sections; j++) {
                printValue(cascadeSectionResponse(cascade.sections[j], cascade.fs, hz).db);
                putchar(j + 1 < sections ? ',' : '\n');
            }
        }
        return 0;
    }
    if (call.given[OPT_SECTIONS])
        return misuse(call, "--sections: of a cascade, which standard input does not hold");
    Section s;
    if (int status = lineToExamine(call, "no response", &s))
        return status;
    SectionCoefficients c = sectionCoefficients(s);
    if (noResponseReason(sectionStability(c))) {
        warnx("no response: %s", noResponseReason(sectionStability(c)));
        return 1;
    }
    static Quantized q;
    if (target.given) {
        Stage st = lineStage(s, 1);
        char why[256];
        if (!quantizeCascade(&st, 1, target.arith, &q, why, sizeof why)) {
            warnx("no response in %s: %s", kAriths[target.arith].name, why);
            return 1;
        }
    }
    int count = at.empty() ? (int)points : (int)at.size();
    int linear = call.given[OPT_LINEAR];
    for (int k = 0; k < columnCount; k++)
        printf("%s%c", kColumns[columns[k]].name, k + 1 < columnCount ? ',' : '\n');
    for (int i = 0; i < count; i++) {
        double x = (double)i / (count - 1);
        double nyquist = fs / 2;
        // A rate so slow that 20 Hz is past its Nyquist frequency is swept
        // from a hundredth of it.
        double low = nyquist > 200 ? 20 : nyquist / 100;
        double hz = linear ? nyquist * x : low * pow(nyquist / low, x);
        if (i == count - 1)
            hz = nyquist;
        if (!at.empty())
            hz = at[i];
        Row row = {hz, sectionResponseAt(c, hz, fs), sectionGroupDelayAt(c, hz, fs), {NAN, NAN}, fs};
        if (target.given)
            row.target = cascadeResponse(q.value, 1, hz, fs);
        for (int k = 0; k < columnCount; k++) {
            printValue(kColumns[columns[k]].value(row));
            putchar(k + 1 < columnCount ? ',' : '\n');
        }
    }
    return 0;
}
