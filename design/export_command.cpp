// polezo-design export [LINE] --format FMT [--double] [--normalize peak|dc|nyquist],
// and the --export of every design: a filter written out for another tool.
#include "command.h"

#include <cstring>
#include <err.h>
#include <string>

// ---- state ------------------------------------------------------------------

// What each line of standard input is written with; set before it is read.
static ExportFormat lineFormat;
static int lineDouble;
static int lineNormalize;              // 0: gain 1
static Normalization lineNormalization;
static int filtersWritten;
static int linesRefused;

// ---- formats ----------------------------------------------------------------

// "c, json, sos, cmsis, faust, csv"
static std::string formatList(void)
{
    std::string list;
    for (int i = 0; i < EXPORT_FORMAT_COUNT; i++) {
        if (i)
            list += ", ";
        list += exportFormatName((ExportFormat)i);
    }
    return list;
}

int readExportFormat(const Call &call, OptionId id, ExportFormat *f)
{
    const char *name = call.value[id];
    if (!exportFormatFromName(name, f)) {
        misuse(call, "%s: \"%s\" is not a format; the formats are %s", kOptions[id].name, shown(name).text,
               formatList().c_str());
        return 0;
    }
    if (call.given[OPT_DOUBLE] && !exportFormatHasDouble(*f)) {
        misuse(call, "--double: only the c format has a double form");
        return 0;
    }
    return 1;
}

// Writes one filter; the header (csv's) before the first, a blank line
// between C blocks. 0 when a number does not fit the format.
static int writeFilter(ExportFormat f, int useDouble, const ExportFilter &e)
{
    std::string text;
    if (filtersWritten == 0)
        text = exportHeader(f);
    else if (f == EXPORT_C)
        text = "\n";
    if (!formatExport(f, useDouble, e, &text)) {
        warnx("a coefficient is too large for the %s format", exportFormatName(f));
        return 0;
    }
    fputs(text.c_str(), stdout);
    filtersWritten++;
    return 1;
}

int printDesignExport(ExportFormat f, int useDouble, const Design &d)
{
    return writeFilter(f, useDouble, designFilter(d)) ? 0 : 1;
}

// ---- export -----------------------------------------------------------------

static void exportLine(Section s)
{
    char why[128];
    if (!sectionUsable(s, why, sizeof why)) {
        warnx("not a filter: %s", why);
        linesRefused++;
        return;
    }
    double gain = 1;
    if (lineNormalize && !normalizationGain(sectionCoefficients(s), lineNormalization, &gain)) {
        char line[128];
        formatSectionLine(s, line, sizeof line);
        line[strcspn(line, "\n")] = 0;
        warnx("\"%s\" is 0 or infinite at %s: no gain puts it at 0 dB", line,
              lineNormalization == NORMALIZE_PEAK ? "its peak"
              : lineNormalization == NORMALIZE_DC ? "0 Hz"
                                                  : "22050 Hz");
        linesRefused++;
        return;
    }
    if (!writeFilter(lineFormat, lineDouble, lineFilter(s, gain)))
        linesRefused++;
}

int runExport(const Call &call)
{
    if (!readExportFormat(call, OPT_FORMAT, &lineFormat))
        return 2;
    lineDouble = call.given[OPT_DOUBLE];
    lineNormalize = call.given[OPT_NORMALIZE];
    if (lineNormalize && !normalizationFromName(call.value[OPT_NORMALIZE], &lineNormalization))
        return misuse(call, "--normalize: \"%s\" must be peak, dc or nyquist", shown(call.value[OPT_NORMALIZE]).text);
    if (call.operandCount == 1) {
        Section s;
        if (!parseLineArgument(call, "LINE", call.operands[0], 0, &s))
            return 2;
        exportLine(s);
    } else if (!readSections(exportLine, nullptr)) {
        return 1;
    }
    return linesRefused ? 1 : 0;
}
