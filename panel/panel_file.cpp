// The reader is one pass over the lines, a line refused the moment it is
// read; what a line can only be judged against later (the selected section
// against A's count, a zoomed axis against the rate) is judged at the end,
// with the line it came from. The cascades' own lines go to the library's
// reader untouched, so a cascade in a panel file reads as it does alone.
#include "panel_file.h"

#include "cascade_text.h"
#include "constants.h"
#include "design.h"
#include "scales.h"
#include "sound_source.h"
#include "sound_stream.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

const char kPanelFileMagic[] = "polezo-panel";

const char *const kDesignFieldKeys[DESIGN_FIELD_COUNT] = {"f0", "width", "gain", "slope"};
const char *const kOverlayNames[OVERLAY_COUNT] = {"none", "phase", "delay"};

static void setText(char *buf, int size, const char *text)
{
    memset(buf, 0, size);
    snprintf(buf, size, "%s", text);
}

SectionTag handTag(void)
{
    SectionTag t;
    memset(&t, 0, sizeof t);
    setText(t.kind, sizeof t.kind, "hand");
    return t;
}

static void chainStart(PanelChain *c)
{
    memset(c, 0, sizeof *c);
    for (SectionTag &t : c->tags)
        t = handTag();
}

void defaultPanelDocument(PanelDocument *d, Section start)
{
    memset(d, 0, sizeof *d);
    chainStart(&d->a);
    d->a.cascade = cascadeOfLine(start, 1);
    chainStart(&d->b);
    d->rate = d->a.cascade.fs;
    setText(d->design.type, sizeof d->design.type, designTypeName(DESIGN_LOWPASS));
    const char *fields[DESIGN_FIELD_COUNT] = {"1000", "0.7071", "0", "1"};
    for (int i = 0; i < DESIGN_FIELD_COUNT; i++)
        setText(d->design.text[i], kFieldTextSize, fields[i]);
    d->plot.logAxis = 1;
    setText(d->listen.source, sizeof d->listen.source, sourceKindName(SOURCE_NOISE));
    d->listen.pitchHz = kDefaultPitchHz;
    d->listen.levelDb = kDefaultLevelDb;
}

int isPanelWord(const char *word)
{
    if (!*word || strlen(word) >= (size_t)kSectionKindSize)
        return 0;
    for (const char *p = word; *p; p++)
        if (!(isalnum((unsigned char)*p) || *p == '-' || *p == '_'))
            return 0;
    return 1;
}

// ---- quoted text ------------------------------------------------------------

void quoteText(const char *text, std::string *out)
{
    *out += '"';
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (*p == '"' || *p == '\\') {
            *out += '\\';
            *out += (char)*p;
        } else if (*p == '\n') {
            *out += "\\n";
        } else if (*p == '\t') {
            *out += "\\t";
        } else if (*p < 0x20 || *p == 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", *p);
            *out += hex;
        } else {
            *out += (char)*p;
        }
    }
    *out += '"';
}

static int hexDigit(char c)
{
    return isdigit((unsigned char)c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

int unquoteText(const char **p, char *out, int size)
{
    const char *s = *p;
    if (*s != '"')
        return 0;
    int n = 0;
    for (s++; *s != '"'; s++) {
        char c = *s;
        if (c == '\0')
            return 0;
        if (c == '\\') {
            s++;
            if (*s == 'n') {
                c = '\n';
            } else if (*s == 't') {
                c = '\t';
            } else if (*s == '"' || *s == '\\') {
                c = *s;
            } else if (*s == 'x' && hexDigit(s[1]) >= 0 && hexDigit(s[2]) >= 0 && hexDigit(s[1]) * 16 + hexDigit(s[2])) {
                c = (char)(hexDigit(s[1]) * 16 + hexDigit(s[2]));
                s += 2;
            } else {
                return 0;
            }
        }
        if (n >= size - 1)
            return 0;
        out[n++] = c;
    }
    memset(out + n, 0, size - n);
    *p = s + 1;
    return 1;
}

// ---- writing ----------------------------------------------------------------

static void appendf(std::string *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void appendf(std::string *out, const char *format, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    *out += buf;
}

static void formatChain(const PanelChain &c, char name, std::string *out)
{
    appendf(out, "cascade %c\n", name);
    formatCascade(c.cascade, out);
    *out += "end\n";
    for (int i = 0; i < c.cascade.count; i++) {
        const SectionTag &t = c.tags[i];
        appendf(out, "section %c %d %s%s", name, i + 1, t.kind, t.bypassed ? " bypassed" : "");
        if (t.hasLine)
            appendf(out, " line %.9g %.9g %.9g %.9g", t.line.poleHz, t.line.poleRadius, t.line.zeroHz,
                    t.line.zeroRadius);
        *out += "\n";
    }
}

void formatPanelFile(const PanelDocument &d, std::string *out)
{
    appendf(out, "%s %d\n", kPanelFileMagic, kPanelFileVersion);
    *out += "# The work of polezo-panel, as polezo-panel(5) describes it.\n";
    appendf(out, "selected %d\n", d.selected + 1);
    appendf(out, "design %s %s", d.design.type, d.design.widthIsBandwidth ? "bw" : "q");
    for (int i = 0; i < DESIGN_FIELD_COUNT; i++) {
        appendf(out, " %s ", kDesignFieldKeys[i]);
        quoteText(d.design.text[i], out);
    }
    if (d.design.matched)
        *out += " matched";
    *out += "\n";
    const PlotAxes &p = d.plot;
    appendf(out, "axis %s", p.logAxis ? "log" : "linear");
    if (p.freqZoomed)
        appendf(out, " %.17g %.17g\n", p.freqLo, p.freqHi);
    else
        *out += " whole\n";
    if (p.dbFixed)
        appendf(out, "db %.17g %.17g\n", p.dbTop, p.dbBottom);
    else
        *out += "db auto\n";
    appendf(out, "overlay %s\n", kOverlayNames[p.overlay]);
    appendf(out, "alone %s\n", p.sectionAlone ? "yes" : "no");
    appendf(out, "listen %s pitch %.17g level %.17g play %s\n", d.listen.source, d.listen.pitchHz,
            d.listen.levelDb, d.listen.playB ? "b" : "a");
    if (d.listen.sound[0]) {
        *out += "sound ";
        quoteText(d.listen.sound, out);
        *out += "\n";
    }
    formatChain(d.a, 'a', out);
    if (d.hasB)
        formatChain(d.b, 'b', out);
}
