// Arguments, numbers and lines as every polezo-design command reads them,
// and the one way a command writes a line.
#include "command.h"

#include "constants.h"
#include "line_protocol.h"
#include "rate.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <err.h>

const char kProgram[] = "polezo-design";

// ---- usage ------------------------------------------------------------------

void printUsage(FILE *out, const char *lead, const Command &c, const char *name)
{
    fprintf(out, "%s %s %s", lead, kProgram, name);
    if (c.operands[0])
        fprintf(out, " %s", c.operands);
    int open = 0;  // an option's brackets are still to be closed
    for (int i = 0; i < c.optionCount; i++) {
        const Option &o = c.options[i];
        if (o.shown == NOT_SHOWN || (c.shows && !c.shows(name, o.id)))
            continue;
        if (o.shown == SHOWN_AS_OR && open) {
            fputs(" | ", out);
        } else {
            if (open)
                fputc(']', out);
            open = !o.needed;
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

// ---- arguments --------------------------------------------------------------

int misuse(const Call &call, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vwarnx(format, ap);
    va_end(ap);
    printUsage(stderr, "usage:", *call.command, call.name);
    return 2;
}

Shown shown(const char *arg)
{
    Shown s;
    const size_t room = sizeof s.text - 8;  // an escape or the "..." still fits
    size_t n = 0;
    for (const unsigned char *p = (const unsigned char *)arg; *p && n < sizeof s.text - 1; p++) {
        if (n >= room) {
            memcpy(s.text + n, "...", 4);
            return s;
        }
        if (*p >= '\a' && *p <= '\r')
            n += snprintf(s.text + n, sizeof s.text - n, "\\%c", "abtnvfr"[*p - '\a']);
        else if (*p < ' ' || *p == 127)
            n += snprintf(s.text + n, sizeof s.text - n, "\\x%02x", *p);
        else
            s.text[n++] = (char)*p;
    }
    s.text[n] = 0;
    return s;
}

// A word that reads as a number ("-5", "-.5", "-inf") is an operand even
// when it begins with '-'.
static int looksNumeric(const char *s)
{
    if (s[0] != '-')
        return 0;
    if (s[1] == '.' || (s[1] >= '0' && s[1] <= '9'))
        return 1;
    char *end;
    strtod(s, &end);
    return end != s && *end == 0;
}

// The option of c spelt as the first len characters of arg, if any.
static const Option *findOption(const Command &c, const char *arg, size_t len)
{
    for (int i = 0; i < c.optionCount; i++)
        if (strlen(c.options[i].name) == len && strncmp(c.options[i].name, arg, len) == 0)
            return &c.options[i];
    return nullptr;
}

const char *optionName(const Call &call, OptionId id)
{
    for (int i = 0; i < call.command->optionCount; i++)
        if (call.command->options[i].id == id)
            return call.command->options[i].name;
    return "?";
}

int sortArguments(const Command &c, const char *name, int argc, char **argv, Call *call)
{
    memset(call, 0, sizeof *call);
    call->command = &c;
    call->name = name;
    int onlyOperands = 0;
    for (int i = 0; i < argc; i++) {
        const char *arg = argv[i];
        if (!onlyOperands && strcmp(arg, "--") == 0) {
            onlyOperands = 1;
            continue;
        }
        if (onlyOperands || arg[0] != '-' || arg[1] == 0 || looksNumeric(arg)) {
            if (call->operandCount == kMaxOperands)
                return misuse(*call, "too many arguments: %s", shown(arg).text);
            call->operands[call->operandCount++] = arg;
            continue;
        }
        const char *eq = strchr(arg, '=');
        size_t len = eq ? (size_t)(eq - arg) : strlen(arg);
        const Option *o = findOption(c, arg, len);
        if (!o) {
            char typed[sizeof(Shown().text)];
            snprintf(typed, sizeof typed, "%.*s", (int)len, arg);
            return misuse(*call, "%s: no such option for %s", shown(typed).text, name);
        }
        if (call->given[o->id])
            return misuse(*call, "%s: given twice", o->name);
        call->given[o->id] = 1;
        if (!o->value) {
            if (eq)
                return misuse(*call, "%s: takes no value", o->name);
            continue;
        }
        if (eq)
            call->value[o->id] = eq + 1;
        else if (i + 1 < argc)
            call->value[o->id] = argv[++i];
        else
            return misuse(*call, "%s: needs a value", o->name);
    }
    return 0;
}

int parseNumber(const Call &call, const char *name, const char *text, double *out)
{
    char *end;
    errno = 0;
    double v = strtod(text, &end);
    // strtod passes over leading white space of every kind; a number here
    // has none, before or after.
    if (end == text || *end != 0 || isspace((unsigned char)text[0])) {
        misuse(call, "%s: \"%s\" is not a number", name, shown(text).text);
        return 0;
    }
    // An underflow is a number all the same; an overflow is not.
    if (!std::isfinite(v) || (errno == ERANGE && fabs(v) >= 1)) {
        misuse(call, "%s: \"%s\" is not a finite number", name, shown(text).text);
        return 0;
    }
    *out = v;
    return 1;
}

int optionNumber(const Call &call, OptionId id, double *out)
{
    return !call.given[id] || parseNumber(call, optionName(call, id), call.value[id], out);
}

int optionRate(const Call &call, double *fs)
{
    *fs = kSampleRate;
    if (!call.given[OPT_FS])
        return 1;
    char *end;
    const char *text = call.value[OPT_FS];
    double v = strtod(text, &end);
    if (end == text || *end != 0 || isspace((unsigned char)text[0]) || !rateUsable(v)) {
        misuse(call, "%s: \"%s\" must be a sample rate %s", optionName(call, OPT_FS), shown(text).text,
               rateRangeText());
        return 0;
    }
    *fs = v;
    return 1;
}

int parseLineArgument(const Call &call, const char *name, const char *text, int needAll, Section *s)
{
    char copy[1024];
    if (snprintf(copy, sizeof copy, "%s", text) >= (int)sizeof copy) {
        misuse(call, "%s: too long", name);
        return 0;
    }
    int fields = 0;
    for (char *tok = strtok(copy, " \t\n"); tok; tok = strtok(nullptr, " \t\n")) {
        double v;
        if (++fields > LINE_FIELD_COUNT) {
            misuse(call, "%s: \"%s\" has more than four numbers", name, shown(text).text);
            return 0;
        }
        char field[64];
        snprintf(field, sizeof field, "%s (field %d)", name, fields);
        if (!parseNumber(call, field, tok, &v))
            return 0;
        // The viewer reads a float: beyond the largest, it would read infinity.
        if (!std::isfinite(strtof(tok, nullptr))) {
            misuse(call, "%s: \"%s\" is not a finite number as a float: the largest is %g", field, shown(tok).text,
                   (double)FLT_MAX);
            return 0;
        }
    }
    if (fields == 0 || (needAll && fields < LINE_FIELD_COUNT)) {
        misuse(call, "%s: \"%s\" must be %s: pole Hz, pole radius, zero Hz, zero radius", name, shown(text).text,
               needAll ? "four numbers" : "one to four numbers");
        return 0;
    }
    Section start = {0, 0, 0, 0};
    *s = start;
    parseSectionLine(text, s);
    return 1;
}

// Standard input is one stream for the whole run: one reader of it, so
// that what a look at its first line held is what the lines read next.
LineInput *standardInput()
{
    static LineInput in = lineInput(stdin);
    return &in;
}

int forEachLine(const Call &call, void (*each)(void *context, Section s), void *context)
{
    Section s = {0, 0, 0, 0};
    if (call.operandCount == 1) {
        if (!parseLineArgument(call, "LINE", call.operands[0], 0, &s))
            return 2;
        each(context, s);
        return 0;
    }
    while (readSectionLineFrom(standardInput(), &s))
        each(context, s);
    if (ferror(stdin)) {
        warnx("cannot read standard input: %s", strerror(errno));
        return 1;
    }
    return 0;
}

static void keepLast(void *last, Section s)
{
    *(Section *)last = s;
}

int lineToExamine(const Call &call, const char *refusal, Section *s)
{
    *s = {0, 0, 0, 0};
    if (int status = forEachLine(call, keepLast, s))
        return status;
    char why[128];
    if (!sectionUsable(*s, why, sizeof why)) {
        warnx("%s: %s", refusal, why);
        return 1;
    }
    return 0;
}

const char *noResponseReason(Stability stability)
{
    if (stability == ON_UNIT_CIRCLE)
        return "the poles lie on the unit circle, so the output never dies away and is infinite at their frequency";
    if (stability == UNSTABLE)
        return "the poles lie outside the unit circle, so the output grows without bound";
    return nullptr;
}

int printLine(Section s)
{
    char line[128];
    formatSectionLine(s, line, sizeof line);
    fputs(line, stdout);
    return fflush(stdout) == 0 && !ferror(stdout);
}

int finishOutput(int status)
{
    if (fflush(stdout) == 0 && !ferror(stdout))
        return status;
    warnx("cannot write to standard output: %s", strerror(errno));
    return 1;
}

void describeDb(double v, char *buf, size_t size)
{
    // What rounds to 0.00 is 0, never -0.00.
    snprintf(buf, size, "%+.2f dB", fabs(v) < 0.005 ? 0.0 : v);
}

// ---- the commands by name ---------------------------------------------------

static const Command *(*lookUp)(const char *name);  // main's

void commandLookUp(const Command *(*find)(const char *name))
{
    lookUp = find;
}

const Command *commandNamed(const char *name)
{
    return lookUp ? lookUp(name) : nullptr;
}

// ---- the export format -----------------------------------------------------

int readExportFormat(const Call &call, OptionId id, ExportFormat *f)
{
    const char *name = call.value[id];
    if (!exportFormatFromName(name, f)) {
        misuse(call, "%s: \"%s\" is not a format; the formats are %s", optionName(call, id), shown(name).text,
               exportFormatList(", ", ", ").c_str());
        return 0;
    }
    if (call.given[OPT_DOUBLE] && !exportFormatHasDouble(*f)) {
        misuse(call, "--double: only the %s format has a double form", exportFormatList(", ", " or ", 1).c_str());
        return 0;
    }
    return 1;
}
