// polezo-design NAME ORDER F0 [F1] [options]: a design of any order as a
// cascade (butter, cheby1, cheby2, ellip, bessel, lr), and eq: cookbook
// sections chained into one cascade.
#include "command.h"
#include "families.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <err.h>
#include <string>
#include <vector>

const char *familyNameAt(int i)
{
    return i >= 0 && i < FAMILY_TYPE_COUNT ? familyName((FamilyType)i) : nullptr;
}

int familyShows(const char *name, OptionId id)
{
    FamilyType f;
    if (!familyFromName(name, &f))
        return 0;
    switch (id) {
    case OPT_RIPPLE:
        return familyTakesRipple(f);
    case OPT_STOP:
        return familyTakesStop(f);
    case OPT_NORM:
        return familyTakesNorm(f);
    default:
        return 1;
    }
}

static int readScale(const Call &call, CascadeScale *s)
{
    *s = SCALE_NONE;
    if (call.given[OPT_SCALE] && !cascadeScaleFromName(call.value[OPT_SCALE], s)) {
        misuse(call, "--scale: \"%s\" is none of linf, l2 or none", shown(call.value[OPT_SCALE]).text);
        return 0;
    }
    return 1;
}

static int readExportChoice(const Call &call)
{
    ExportFormat f;
    if (call.given[OPT_DOUBLE] && !call.given[OPT_EXPORT])
        return misuse(call, "--double: only with --export %s", exportFormatList(", ", " or --export ", 1).c_str());
    if (call.given[OPT_EXPORT] && !readExportFormat(call, OPT_EXPORT, &f))
        return 2;
    return 0;
}

int runFamily(const Call &call)
{
    FamilyType family;
    familyFromName(call.name, &family);
    if (int status = readExportChoice(call))
        return status;
    if (call.given[OPT_RIPPLE] && !familyTakesRipple(family))
        return misuse(call, "--ripple: %s has no passband ripple", call.name);
    if (call.given[OPT_STOP] && !familyTakesStop(family))
        return misuse(call, "--stop: %s has no stopband attenuation", call.name);
    if (call.given[OPT_NORM] && !familyTakesNorm(family))
        return misuse(call, "--norm: only bessel has a norm");
    if (familyTakesRipple(family) && !call.given[OPT_RIPPLE])
        return misuse(call, "%s needs --ripple DB", call.name);
    if (familyTakesStop(family) && !call.given[OPT_STOP])
        return misuse(call, "%s needs --stop DB", call.name);

    // The order: a whole number, within the range.
    const char *text = call.operands[0];
    char *end;
    errno = 0;
    long order = strtol(text, &end, 10);
    if (end == text || *end || errno)
        return misuse(call, "ORDER: \"%s\" is not a whole number", shown(text).text);
    if (order < 1 || order > kFamilyMaxOrder)
        return misuse(call, "ORDER: %ld is outside 1 to %d", order, kFamilyMaxOrder);

    double f0, f1 = 0;
    if (!parseNumber(call, "F0", call.operands[1], &f0))
        return 2;
    FamilyRequest r = defaultFamilyRequest(family, (int)order, f0);
    if (call.given[OPT_TYPE] && !bandTypeFromName(call.value[OPT_TYPE], &r.band))
        return misuse(call, "--type: \"%s\" is none of lowpass, highpass, bandpass or bandstop",
                      shown(call.value[OPT_TYPE]).text);
    if (bandTakesTwoEdges(r.band) != (call.operandCount == 3))
        return misuse(call, bandTakesTwoEdges(r.band) ? "a %s takes F0 and F1" : "a %s takes F0 only",
                      bandTypeName(r.band));
    if (call.operandCount == 3 && !parseNumber(call, "F1", call.operands[2], &f1))
        return 2;
    r.f1 = f1;
    if (!optionRate(call, &r.fs) || !optionNumber(call, OPT_RIPPLE, &r.rippleDb) ||
        !optionNumber(call, OPT_STOP, &r.stopDb) || !readScale(call, &r.scale))
        return 2;
    if (call.given[OPT_NORM] && !besselNormFromName(call.value[OPT_NORM], &r.norm))
        return misuse(call, "--norm: \"%s\" is none of phase, delay or mag", shown(call.value[OPT_NORM]).text);

    FamilyDesign d = makeFamilyDesign(r);
    if (!d.ok) {
        if (d.misuse)
            return misuse(call, "%s", d.reason);
        warnx("%s", d.reason);
        return 1;
    }
    return printCascade(call, d.cascade);
}

// One SECTION of eq, "TYPE F0 [--q Q | --bw HZ] [--gain DB] [--slope S]",
// read by the cookbook design's own command row; 0 or the status.
static int eqSection(const Call &call, const char *text, double fs, CascadeSection *out)
{
    std::vector<std::string> words;
    for (const char *p = text; *p;) {
        while (*p == ' ' || *p == '\t')
            p++;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
        if (p > start)
            words.push_back(std::string(start, p));
    }
    const Command *c = words.empty() ? nullptr : commandNamed(words[0].c_str());
    if (!c || c->run != runDesign)
        return misuse(call, "\"%s\": a section is a cookbook design, as \"peak 1000 --q 2 --gain -6\"",
                      shown(text).text);
    std::vector<char *> argv;
    for (size_t i = 1; i < words.size(); i++)
        argv.push_back(&words[i][0]);
    Call sub;
    if (int status = sortArguments(*c, words[0].c_str(), (int)argv.size(), argv.data(), &sub))
        return status;
    if (sub.operandCount != 1)
        return misuse(sub, "one F0 a section: \"%s\"", shown(text).text);
    if (sub.given[OPT_V] || sub.given[OPT_VERBOSE] || sub.given[OPT_EXPORT] || sub.given[OPT_DOUBLE])
        return misuse(call, "\"%s\": -v, --export and --double go after eq, not in a section", shown(text).text);
    DesignRequest r;
    if (int status = readDesignRequest(sub, &r))
        return status;
    r.fs = fs;
    Design d = makeDesign(r);
    if (!d.ok) {
        warnx("%s: %s", shown(text).text, d.reason);
        return 1;
    }
    for (int i = 0; i < 3; i++) {
        out->b[i] = d.b[i];
        out->a[i] = d.a[i];
    }
    return 0;
}

int runEq(const Call &call)
{
    if (int status = readExportChoice(call))
        return status;
    Cascade c;
    memset(&c, 0, sizeof c);
    c.gain = 1;
    CascadeScale scale;
    if (!optionRate(call, &c.fs) || !readScale(call, &scale))
        return 2;
    for (int i = 0; i < call.operandCount; i++)
        if (int status = eqSection(call, call.operands[i], c.fs, &c.sections[c.count++]))
            return status;
    return printCascade(call, scaleCascade(c, scale));
}
