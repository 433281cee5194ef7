// The reader takes a number with strtod and nothing else: "1e-3", "-0" and
// "0x1p-3" are numbers, "nan", "inf" and "1,5" are refused, as a file of
// coefficients with any of them is a mistake, not a filter.
#include "cascade_text.h"

#include "rate.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

const char kCascadeHeader[] = "polezo-cascade 1";

// A line in a file longer than this is refused rather than cut.
static const int kLineMax = 4096;

static void append(std::string *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void append(std::string *out, const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    *out += buf;
}

static const char *skipSpace(const char *p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r')
        p++;
    return p;
}

// Whether the rest of a line is only spaces and a comment.
static int restIsEmpty(const char *p)
{
    p = skipSpace(p);
    return *p == '\0' || *p == '#';
}

int isCascadeHeader(const char *text)
{
    size_t n = strlen(kCascadeHeader);
    const char *p = skipSpace(text);
    return strncmp(p, kCascadeHeader, n) == 0 && (p[n] == '\0' || isspace((unsigned char)p[n]) || p[n] == '#') &&
           restIsEmpty(p + n);
}

// "poles 0.9 at 1234 Hz" or "poles 0.5 and -0.25": where a pair is, for the
// comment after its section.
static void describePair(std::string *out, const char *what, CascadeRoot r[2], int n, double fs)
{
    if (n == 0) {
        append(out, "no %s", what);
        return;
    }
    if (n == 1) {
        append(out, "%s %.6g", what, r[0].re);
        return;
    }
    if (r[0].im != 0) {
        double radius = hypot(r[0].re, r[0].im), angle = atan2(r[0].im, r[0].re);
        append(out, "%s %.6g at %.6g Hz", what, radius, angle / (2 * M_PI) * fs);
    } else if (r[0].re == r[1].re) {
        append(out, "%s %.6g, double", what, r[0].re);
    } else {
        append(out, "%s %.6g and %.6g", what, r[0].re, r[1].re);
    }
}

void formatCascade(const Cascade &c, std::string *out)
{
    append(out, "%s\n", kCascadeHeader);
    append(out, "rate %.17g\n", c.fs);
    append(out, "gain %.17g\n", c.gain);
    append(out, "# b0 b1 b2 a0 a1 a2\n");
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        append(out, "%.17g %.17g %.17g %.17g %.17g %.17g", s.b[0], s.b[1], s.b[2], s.a[0], s.a[1], s.a[2]);
        CascadeSectionRoots r = cascadeSectionRoots(s);
        *out += "  # ";
        describePair(out, "poles", r.poles, 2, c.fs);
        *out += "; ";
        describePair(out, "zeros", r.zeros, r.nZeros, c.fs);
        *out += "\n";
    }
}

void cascadeReaderStart(CascadeReader *r)
{
    memset(r, 0, sizeof *r);
    r->cascade.gain = 1;
}

static int refuse(char *why, int size, const char *format, ...) __attribute__((format(printf, 3, 4)));
static int refuse(char *why, int size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vsnprintf(why, size, format, ap);
    va_end(ap);
    return 0;
}

// One finite number at *p, which moves past it; 0 when there is none there.
static int readNumber(const char **p, double *out)
{
    const char *s = skipSpace(*p);
    if (*s == '\0' || *s == '#')
        return 0;
    char *end;
    errno = 0;
    double v = strtod(s, &end);
    if (end == s || !(*end == '\0' || *end == '#' || isspace((unsigned char)*end)))
        return 0;
    if (!std::isfinite(v) || (errno == ERANGE && fabs(v) > 1))
        return 0;
    *out = v;
    *p = end;
    return 1;
}

// The word the line begins with, for the message; at most 40 characters.
static void firstWord(const char *p, char *word, int size)
{
    int n = 0;
    while (p[n] && !isspace((unsigned char)p[n]) && p[n] != '#' && n < size - 1 && n < 40)
        n++;
    memcpy(word, p, n);
    word[n] = '\0';
}

static int keywordValue(const char *p, const char *name, double *v, char *why, int size)
{
    if (!readNumber(&p, v))
        return refuse(why, size, "\"%s\" takes one finite number", name);
    if (!restIsEmpty(p))
        return refuse(why, size, "\"%s\" takes one number, and there is more after it", name);
    return 1;
}

int cascadeReaderLine(CascadeReader *r, const char *text, char *why, int size)
{
    r->line++;
    if (strlen(text) >= (size_t)kLineMax)
        return refuse(why, size, "the line is longer than %d characters", kLineMax - 1);
    if (!r->sawHeader) {
        if (!isCascadeHeader(text))
            return refuse(why, size, "a cascade begins with the line \"%s\"", kCascadeHeader);
        r->sawHeader = 1;
        return 1;
    }
    const char *p = skipSpace(text);
    if (restIsEmpty(p))
        return 1;
    if (strncmp(p, "rate", 4) == 0 && (p[4] == '\0' || isspace((unsigned char)p[4]))) {
        double v;
        if (r->sawRate)
            return refuse(why, size, "a second \"rate\"");
        if (!keywordValue(p + 4, "rate", &v, why, size))
            return 0;
        if (!rateUsable(v))
            return refuse(why, size, "the rate is %.17g Hz; it must be %s", v, rateRangeText());
        r->cascade.fs = v;
        r->sawRate = 1;
        return 1;
    }
    if (strncmp(p, "gain", 4) == 0 && (p[4] == '\0' || isspace((unsigned char)p[4]))) {
        double v;
        if (r->sawGain)
            return refuse(why, size, "a second \"gain\"");
        if (!keywordValue(p + 4, "gain", &v, why, size))
            return 0;
        r->cascade.gain = v;
        r->sawGain = 1;
        return 1;
    }
    if (!(isdigit((unsigned char)*p) || *p == '-' || *p == '+' || *p == '.')) {
        char word[48];
        firstWord(p, word, sizeof word);
        return refuse(why, size, "\"%s\" is not a line of a cascade: \"rate\", \"gain\" or six numbers", word);
    }
    if (r->cascade.count == kCascadeMaxSections)
        return refuse(why, size, "more than %d sections", kCascadeMaxSections);
    double v[6];
    for (int i = 0; i < 6; i++)
        if (!readNumber(&p, &v[i]))
            return refuse(why, size, "a section is six finite numbers, b0 b1 b2 a0 a1 a2; this line has %d", i);
    if (!restIsEmpty(p))
        return refuse(why, size, "a section is six numbers, b0 b1 b2 a0 a1 a2; this line has more");
    if (v[3] != 1)
        return refuse(why, size, "a0 is %.17g; in a cascade every section's a0 is 1 (divide its row by a0)", v[3]);
    CascadeSection &s = r->cascade.sections[r->cascade.count++];
    for (int i = 0; i < 3; i++) {
        s.b[i] = v[i];
        s.a[i] = v[3 + i];
    }
    return 1;
}

int cascadeReaderFinish(CascadeReader *r, Cascade *out, char *why, int size)
{
    if (!r->sawHeader)
        return refuse(why, size, "empty: a cascade begins with the line \"%s\"", kCascadeHeader);
    if (!r->sawRate)
        return refuse(why, size, "no \"rate\" line");
    if (r->cascade.count == 0)
        return refuse(why, size, "no sections");
    *out = r->cascade;
    return 1;
}

int readCascade(FILE *in, Cascade *out, int *line, char *why, int size)
{
    CascadeReader r;
    cascadeReaderStart(&r);
    std::string text;
    int c;
    for (;;) {
        text.clear();
        while ((c = getc(in)) != EOF && c != '\n')
            if (text.size() <= (size_t)kLineMax)
                text += (char)c;
        if (c == EOF && text.empty())
            break;
        if (memchr(text.data(), '\0', text.size())) {
            *line = r.line + 1;
            return refuse(why, size, "a NUL byte in the line");
        }
        if (!cascadeReaderLine(&r, text.c_str(), why, size)) {
            *line = r.line;
            return 0;
        }
        if (c == EOF)
            break;
    }
    if (ferror(in)) {
        *line = 0;
        return refuse(why, size, "%s", strerror(errno));
    }
    *line = 0;
    return cascadeReaderFinish(&r, out, why, size);
}
