// polezo-design export [LINE] --format FMT [--double] [--normalize peak|dc|nyquist],
// and the --export of every design: a filter written out for another tool.
#include "command.h"
#include "cascade_response.h"

#include <cmath>

#include <cstring>
#include <err.h>
#include <string>

// ---- formats ----------------------------------------------------------------

// Writes one filter, the format's header before the first of them and what
// goes between two before the others; *written counts them. 0 when a number
// does not fit the format.
static int writeFilter(ExportFormat f, int useDouble, const ExportFilter &e, int *written)
{
    const ExportFormatInfo &info = exportFormatInfo(f);
    std::string text = *written == 0 ? info.header : info.between;
    if (!formatExport(f, useDouble, e, &text)) {
        warnx("a coefficient is too large for the %s format", info.name);
        return 0;
    }
    fputs(text.c_str(), stdout);
    ++*written;
    return 1;
}

// What came of the lines so far, for a format that numbers several filters:
// the first is held back until a second shows whether it is alone.
struct Numbered {
    ExportFilter first;
    int pending;
    int written;
};

// One filter of several or of one, in a format that numbers them.
static int writeNumbered(ExportFormat f, int useDouble, const ExportFilter &e, Numbered *n)
{
    const ExportFormatInfo &info = exportFormatInfo(f);
    std::string text;
    if (!formatExport(f, useDouble, e, &text, n->written + n->pending + 1)) {
        warnx("a coefficient is too large for the %s format", info.name);
        return 0;
    }
    if (!n->pending && !n->written) {
        n->first = e;
        n->pending = 1;
        return 1;
    }
    if (n->pending) {
        std::string first = std::string(info.header) + info.open;
        formatExport(f, useDouble, n->first, &first, 1);
        fputs(first.c_str(), stdout);
        n->pending = 0;
        n->written = 1;
    }
    fputs(info.between, stdout);
    fputs(text.c_str(), stdout);
    n->written++;
    return 1;
}

// The end of the filters: one held back is written alone, several closed.
static void endNumbered(ExportFormat f, int useDouble, Numbered *n)
{
    const ExportFormatInfo &info = exportFormatInfo(f);
    if (n->pending) {
        std::string text = info.header;
        formatExport(f, useDouble, n->first, &text);
        fputs(text.c_str(), stdout);
    } else if (n->written)
        fputs(info.close, stdout);
    *n = {};
}

int printDesignExport(ExportFormat f, int useDouble, const Design &d)
{
    int written = 0;
    return writeFilter(f, useDouble, designFilter(d), &written) ? 0 : 1;
}

// ---- export -----------------------------------------------------------------

// What each line is written with, and what came of the lines so far.
struct ExportRun {
    ExportFormat format;
    int useDouble;
    int normalize;                  // 0: gain 1
    Normalization normalization;
    int written;
    int refused;
    double fs;                      // --fs, named in the output
    Numbered numbered;
};

static void exportLine(void *context, Section s)
{
    ExportRun *run = (ExportRun *)context;
    char why[128];
    if (!sectionUsable(s, why, sizeof why)) {
        warnx("not a filter: %s", why);
        run->refused++;
        return;
    }
    double gain = 1;
    // A line that never settles has no gain at its peak, 0 Hz or 22050 Hz.
    const char *none = noResponseReason(sectionStability(sectionCoefficients(s)));
    if (run->normalize && none) {
        warnx("no gain to normalise to: %s", none);
        run->refused++;
        return;
    }
    if (run->normalize && !normalizationGain(sectionCoefficients(s), run->normalization, &gain)) {
        char line[128];
        formatSectionLine(s, line, sizeof line);
        line[strcspn(line, "\n")] = 0;
        char nyquist[32];
        snprintf(nyquist, sizeof nyquist, "%g Hz", run->fs / 2);
        warnx("\"%s\" is 0 or infinite at %s: no gain puts it at 0 dB", line,
              run->normalization == NORMALIZE_NYQUIST ? nyquist : normalizationPlace(run->normalization));
        run->refused++;
        return;
    }
    ExportFilter e = lineFilter(s, gain, run->fs);
    int ok = exportFormatInfo(run->format).numbered ? writeNumbered(run->format, run->useDouble, e, &run->numbered)
                                                     : writeFilter(run->format, run->useDouble, e, &run->written);
    if (!ok)
        run->refused++;
}

// The cascade's gain set to put its magnitude at 0 dB where n says.
static int normalizeCascade(Cascade *c, Normalization n)
{
    if (!cascadeStable(*c)) {
        warnx("no gain to normalise to: a section's poles are on or outside the unit circle");
        return 0;
    }
    double db = n == NORMALIZE_PEAK ? cascadePartPeak(*c, 0, c->count, 1).db
                                    : cascadeResponse(*c, n == NORMALIZE_DC ? 0 : c->fs / 2).db;
    double g = c->gain * pow(10, -db / 20);
    if (!(std::isfinite(g) && g != 0)) {
        warnx("the cascade is 0 or infinite at %s: no gain puts it at 0 dB", normalizationPlace(n));
        return 0;
    }
    c->gain = g;
    return 1;
}

int runExport(const Call &call)
{
    ExportRun run = {};
    if (!readExportFormat(call, OPT_FORMAT, &run.format) || !optionRate(call, &run.fs))
        return 2;
    run.useDouble = call.given[OPT_DOUBLE];
    run.normalize = call.given[OPT_NORMALIZE];
    if (run.normalize && !normalizationFromName(call.value[OPT_NORMALIZE], &run.normalization))
        return misuse(call, "--normalize: \"%s\" must be %s", shown(call.value[OPT_NORMALIZE]).text,
                      normalizationList(", ", " or ").c_str());
    Cascade cascade;
    int read;
    if (!call.operandCount && stdinCascade(&cascade, &read)) {
        if (read)
            return read;
        if (call.given[OPT_FS] && run.fs != cascade.fs)
            return misuse(call, "--fs: the cascade is at its own rate, %.9g Hz", cascade.fs);
        if (run.normalize && !normalizeCascade(&cascade, run.normalization))
            return 1;
        return printCascade(call, cascade);
    }
    int status = forEachLine(call, exportLine, &run);
    endNumbered(run.format, run.useDouble, &run.numbered);
    if (status)
        return status;
    return run.refused ? 1 : 0;
}
