// polezo-design TYPE F0 [options]: one design as a line for Polezo, and
// with -v what the line leaves out, for a person, on standard error.
#include "analog.h"
#include "command.h"
#include "matched.h"
#include "constants.h"
#include "design.h"

#include <cmath>
#include <err.h>

int designShows(const char *name, OptionId id)
{
    DesignType type;
    if (!designTypeFromName(name, &type))
        return 0;
    switch (id) {
    case OPT_Q:
    case OPT_BW:
        return designTakesWidth(type);
    case OPT_GAIN:
        return designTakesGain(type);
    case OPT_SLOPE:
        return designTakesSlope(type);
    case OPT_MATCHED:
        return designCanMatch(type);
    default:
        return 1;
    }
}

static const double kPassbandDeviationDb = 0.1;  // a difference a trained ear can hear in a band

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
    if (r.fs != kSampleRate)
        fprintf(out, "  rate   %.9g Hz: the line writes f Hz as the viewer's f * 44100 / %.9g\n", r.fs, r.fs);
    fprintf(out, "  b      %.9g %.9g %.9g\n", d.b[0], d.b[1], d.b[2]);
    fprintf(out, "  a      %.9g %.9g %.9g\n", d.a[0], d.a[1], d.a[2]);
    char db[32];
    describeDb(20 * log10(fabs(d.gain)), db, sizeof db);
    fprintf(out, "  gain   %.9g (%s): the design is this times the line's filter\n", d.gain, db);
    LineDeviation dev = lineDeviation(d);
    fprintf(out, "  line   within %.2f dB of the design, the most at %.6g Hz; %.2f dB in the passband\n", dev.db,
            dev.hz, dev.passbandDb);
    AnalogDeviation analog = analogDeviation(r, d);
    fprintf(out, "  analog within %.2f dB of its analog prototype up to %g Hz, the most at %.6g Hz\n", analog.db,
            kAnalogDeviationTop * r.fs / 2, analog.hz);
    fprintf(out, "  poles  %.6g Hz, radius %.9g (f0 %g Hz)\n", d.poleHz, d.line.poleRadius, r.f0);
    if (sectionHasFixedZeros(d.line))
        fprintf(out, "  zeros  0 Hz and %g Hz, the fixed zeros\n", r.fs / 2);
    else
        fprintf(out, "  zeros  %.6g Hz, radius %.9g\n", d.zeroHz, d.line.zeroRadius);
}

const char *designNameAt(int i)
{
    return i >= 0 && i < DESIGN_TYPE_COUNT ? designTypeName((DesignType)i) : nullptr;
}

int readDesignRequest(const Call &call, DesignRequest *r)
{
    const char *name = call.name;
    DesignType type;
    designTypeFromName(name, &type);
    int q = call.given[OPT_Q], bw = call.given[OPT_BW];
    if ((q || bw) && !designTakesWidth(type))
        return misuse(call, "%s: %s takes no width", q ? "--q" : "--bw", name);
    if (q && bw)
        return misuse(call, "--q and --bw exclude each other");
    if (call.given[OPT_GAIN] && !designTakesGain(type))
        return misuse(call, "--gain: %s takes no gain", name);
    if (call.given[OPT_SLOPE] && !designTakesSlope(type))
        return misuse(call, "--slope: %s takes no slope", name);
    if (call.given[OPT_MATCHED] && !designCanMatch(type))
        return misuse(call, "--matched: %s has no matched form; it is for lowpass, highpass, bandpass, peak, lowshelf "
                            "and highshelf",
                      name);
    double f0;
    if (!parseNumber(call, "F0", call.operands[0], &f0))
        return 2;
    *r = defaultDesignRequest(type, f0);
    if (!optionRate(call, &r->fs))
        return 2;
    r->matched = call.given[OPT_MATCHED];
    if (bw)
        r->width = WIDTH_BANDWIDTH_HZ;
    if (!optionNumber(call, q ? OPT_Q : OPT_BW, &r->widthValue) || !optionNumber(call, OPT_GAIN, &r->gainDb) ||
        !optionNumber(call, OPT_SLOPE, &r->slope))
        return 2;
    return 0;
}

int runDesign(const Call &call)
{
    if (call.given[OPT_DOUBLE] && !call.given[OPT_EXPORT])
        return misuse(call, "--double: only with --export %s", exportFormatList(", ", " or --export ", 1).c_str());
    ExportFormat format = EXPORT_C;
    if (call.given[OPT_EXPORT] && !readExportFormat(call, OPT_EXPORT, &format))
        return 2;
    DesignRequest r;
    if (int status = readDesignRequest(call, &r))
        return status;

    Design d = makeDesign(r);
    if (!d.ok) {
        warnx("%s", d.reason);
        return 1;
    }
    if (call.given[OPT_V] || call.given[OPT_VERBOSE])
        reportDesign(stderr, r, d);
    // The line is what every program runs: say when it is not the design.
    LineDeviation dev = lineDeviation(d);
    if (dev.passbandDb > kPassbandDeviationDb)
        warnx("the line differs from the design by %.2f dB at %.6g Hz in the passband: its float radius, so near 1, "
              "cannot carry it",
              dev.passbandDb, dev.passbandHz);
    if (call.given[OPT_EXPORT])
        return printDesignExport(format, call.given[OPT_DOUBLE], d);
    return printLine(d.line) ? 0 : 1;
}
