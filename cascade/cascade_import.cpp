// Numbers are read with strtod, so each reads back to the double written:
// a cascade exported as sos, JSON or Equalizer APO's coefficients and read
// in again is the same, number for number.
#include "cascade_import.h"

#include "design.h"
#include "rate.h"
#include "table.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

struct ImportFormatInfo {
    ImportFormat id;
    const char *name;
};

static constexpr ImportFormatInfo kImportFormats[] = {
    {IMPORT_SOS, "sos"},
    {IMPORT_JSON, "json"},
    {IMPORT_EQAPO, "eqapo"},
};
static_assert(isTableOf<IMPORT_FORMAT_COUNT>(kImportFormats), "kImportFormats: one row an ImportFormat, in order");

const char *importFormatName(ImportFormat f)
{
    return nameOf(kImportFormats, f, "");
}

int importFormatFromName(const char *name, ImportFormat *f)
{
    return idNamed(kImportFormats, name, f);
}

std::string importFormatList(void)
{
    return joinNames(kImportFormats, ", ", " or ");
}

static int refuse(ImportError *err, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
static int refuse(ImportError *err, int line, const char *format, ...)
{
    err->line = line;
    va_list ap;
    va_start(ap, format);
    vsnprintf(err->why, sizeof err->why, format, ap);
    va_end(ap);
    return 0;
}

static void startCascade(Cascade *c, double fs)
{
    memset(c, 0, sizeof *c);
    c->gain = 1;
    c->fs = fs;
}

// A row of six (b0 b1 b2 a0 a1 a2) or five (a0 = 1 left out) into the next
// section, divided by a0 when it is not 1.
static int addRow(Cascade *c, const double *v, int n, int line, ImportError *err)
{
    if (n != 5 && n != 6)
        return refuse(err, line, "a section is six numbers (b0 b1 b2 a0 a1 a2) or five (without a0), not %d", n);
    if (c->count == kCascadeMaxSections)
        return refuse(err, line, "more than %d sections", kCascadeMaxSections);
    double a0 = n == 6 ? v[3] : 1;
    if (a0 == 0)
        return refuse(err, line, "a0 is 0");
    const double *a = n == 6 ? v + 4 : v + 3;
    CascadeSection &s = c->sections[c->count++];
    for (int i = 0; i < 3; i++)
        s.b[i] = a0 == 1 ? v[i] : v[i] / a0;
    s.a[0] = 1;
    s.a[1] = a0 == 1 ? a[0] : a[0] / a0;
    s.a[2] = a0 == 1 ? a[1] : a[1] / a0;
    return 1;
}

static int readFinite(const char *s, char **end, double *v)
{
    errno = 0;
    *v = strtod(s, end);
    return *end != s && std::isfinite(*v) && !(errno == ERANGE && fabs(*v) > 1);
}

static std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
        start = end + 1;
    }
    return lines;
}

static int finish(Cascade *c, ImportError *err)
{
    if (c->count == 0)
        return refuse(err, 0, "no sections");
    return 1;
}

// ---- sos rows ---------------------------------------------------------------

static int importSos(const std::string &text, double fs, Cascade *out, ImportError *err)
{
    startCascade(out, fs);
    std::vector<std::string> lines = linesOf(text);
    int seenRow = 0;
    for (size_t n = 0; n < lines.size(); n++) {
        std::string l = lines[n].substr(0, lines[n].find('#'));
        for (char &ch : l)
            if (ch == ',' || ch == ';' || ch == '\t' || ch == '[' || ch == ']')
                ch = ' ';
        double v[8];
        int count = 0;
        const char *p = l.c_str();
        for (;;) {
            while (*p == ' ')
                p++;
            if (!*p)
                break;
            char *end;
            double x;
            if (!readFinite(p, &end, &x) || !(*end == ' ' || *end == '\0')) {
                // The words of a header (csv's "b0,b1,b2,a0,a1,a2") before the first row.
                if (!seenRow && count == 0 && strspn(p, "ab012 ") == strlen(p))
                    break;
                return refuse(err, (int)n + 1, "\"%.40s\" is not a finite number", p);
            }
            if (count < 8)
                v[count] = x;
            count++;
            p = end;
        }
        if (count == 0)
            continue;
        if (!addRow(out, v, count > 8 ? 8 : count, (int)n + 1, err))
            return 0;
        seenRow = 1;
    }
    return finish(out, err);
}

// ---- JSON -------------------------------------------------------------------

// Just enough of JSON: values are numbers, strings, arrays, objects, true,
// false and null; the reader keeps the line it is on for a refusal.
struct JsonValue {
    enum Kind { NUMBER, STRING, ARRAY, OBJECT, OTHER } kind;
    double number;
    std::string text;
    std::vector<JsonValue> items;          // an array's
    std::vector<std::string> keys;         // an object's, beside items
    int line;
};

struct JsonReader {
    const char *p;
    int line;
    ImportError *err;
    int depth;
};

static void skipSpace(JsonReader *r)
{
    while (*r->p == ' ' || *r->p == '\t' || *r->p == '\n' || *r->p == '\r') {
        if (*r->p == '\n')
            r->line++;
        r->p++;
    }
}

static int readJson(JsonReader *r, JsonValue *v);

static int readString(JsonReader *r, std::string *s)
{
    r->p++;
    while (*r->p && *r->p != '"') {
        if (*r->p == '\n')
            return refuse(r->err, r->line, "a string runs past the end of its line");
        if (*r->p == '\\' && r->p[1])
            r->p++;
        *s += *r->p++;
    }
    if (*r->p != '"')
        return refuse(r->err, r->line, "a string without its closing quote");
    r->p++;
    return 1;
}

static int readJson(JsonReader *r, JsonValue *v)
{
    skipSpace(r);
    v->line = r->line;
    if (++r->depth > 16)
        return refuse(r->err, r->line, "nested deeper than a cascade's JSON is");
    int ok = 1;
    if (*r->p == '{' || *r->p == '[') {
        int object = *r->p == '{';
        char close = object ? '}' : ']';
        v->kind = object ? JsonValue::OBJECT : JsonValue::ARRAY;
        r->p++;
        skipSpace(r);
        if (*r->p == close) {
            r->p++;
        } else {
            for (;;) {
                skipSpace(r);
                if (object) {
                    std::string key;
                    if (*r->p != '"')
                        return refuse(r->err, r->line, "an object's key is a string in quotes");
                    if (!readString(r, &key))
                        return 0;
                    skipSpace(r);
                    if (*r->p != ':')
                        return refuse(r->err, r->line, "a ':' after the key \"%.40s\"", key.c_str());
                    r->p++;
                    v->keys.push_back(key);
                }
                JsonValue item;
                if (!readJson(r, &item))
                    return 0;
                v->items.push_back(item);
                skipSpace(r);
                if (*r->p == ',') {
                    r->p++;
                    continue;
                }
                if (*r->p != close)
                    return refuse(r->err, r->line, "a ',' or '%c' expected", close);
                r->p++;
                break;
            }
        }
    } else if (*r->p == '"') {
        v->kind = JsonValue::STRING;
        ok = readString(r, &v->text);
    } else if (strncmp(r->p, "true", 4) == 0 || strncmp(r->p, "null", 4) == 0) {
        v->kind = JsonValue::OTHER;
        r->p += 4;
    } else if (strncmp(r->p, "false", 5) == 0) {
        v->kind = JsonValue::OTHER;
        r->p += 5;
    } else {
        char *end;
        v->kind = JsonValue::NUMBER;
        if (!readFinite(r->p, &end, &v->number))
            return refuse(r->err, r->line, "\"%.20s\" is not a JSON value Polezo reads", r->p);
        r->p = end;
    }
    r->depth--;
    return ok;
}

static const JsonValue *member(const JsonValue &object, const char *key)
{
    for (size_t i = 0; i < object.keys.size(); i++)
        if (object.keys[i] == key)
            return &object.items[i];
    return nullptr;
}

static int numbersOf(const JsonValue &array, double *v, int most, int *n, ImportError *err)
{
    if (array.kind != JsonValue::ARRAY)
        return refuse(err, array.line, "a section is an array of numbers");
    *n = (int)array.items.size();
    if (*n > most)
        return refuse(err, array.line, "a section is six numbers (or five without a0), not %d", *n);
    for (int i = 0; i < *n; i++) {
        if (array.items[i].kind != JsonValue::NUMBER)
            return refuse(err, array.items[i].line, "a coefficient is a number");
        v[i] = array.items[i].number;
    }
    return 1;
}

static int rowsOf(const JsonValue &rows, Cascade *out, ImportError *err)
{
    if (rows.kind != JsonValue::ARRAY)
        return refuse(err, rows.line, "\"sos\" is an array of sections");
    for (const JsonValue &row : rows.items) {
        double v[6];
        int n = 0;
        if (!numbersOf(row, v, 6, &n, err) || !addRow(out, v, n, row.line, err))
            return 0;
    }
    return 1;
}

static int importJson(const std::string &text, double fs, Cascade *out, ImportError *err)
{
    startCascade(out, fs);
    JsonReader r = {text.c_str(), 1, err, 0};
    JsonValue top;
    if (!readJson(&r, &top))
        return 0;
    skipSpace(&r);
    if (*r.p)
        return refuse(err, r.line, "more after the JSON value");
    if (memchr(text.data(), '\0', text.size()))
        return refuse(err, 0, "a NUL byte in the text");
    if (top.kind == JsonValue::ARRAY)
        return rowsOf(top, out, err) && finish(out, err);
    if (top.kind != JsonValue::OBJECT)
        return refuse(err, top.line, "the JSON is an object with \"sos\", or an array of sections");
    if (const JsonValue *rate = member(top, "fs")) {
        if (rate->kind != JsonValue::NUMBER || !rateUsable(rate->number))
            return refuse(err, rate->line, "\"fs\" must be a rate %s", rateRangeText());
        out->fs = rate->number;
    }
    const JsonValue *sos = member(top, "sos"), *b = member(top, "b"), *a = member(top, "a");
    if (sos) {
        if (!rowsOf(*sos, out, err))
            return 0;
    } else if (b && a) {
        // The line's own export: b with its gain, and a.
        double v[6];
        int nb, na;
        if (!numbersOf(*b, v, 3, &nb, err) || !numbersOf(*a, v + 3, 3, &na, err))
            return 0;
        if (nb != 3 || na != 3)
            return refuse(err, b->line, "\"b\" and \"a\" are three numbers each");
        if (!addRow(out, v, 6, b->line, err))
            return 0;
    } else {
        return refuse(err, top.line, "no \"sos\" (nor \"b\" and \"a\") in the object");
    }
    return finish(out, err);
}

// ---- Equalizer APO ----------------------------------------------------------

// The filter types of Equalizer APO's "Filter" command (and Room EQ
// Wizard's generic text) as its configuration reference lists them, with
// the parameters each takes there: Fc always, Gain needed or none, Q (or
// BW Oct) needed, optional or none. Where Q is optional the reference gives
// no value for its absence: the one here is Polezo's choice.
struct EqapoType {
    const char *name;
    DesignType design;
    int gain;            // 1 Gain needed, 0 none
    int width;           // 0 none, 1 Q or BW Oct needed, 2 optional
    double q;            // the Q when none is given
};

static const double kButterworthQ = 0.70710678118654752;

static const EqapoType kEqapoTypes[] = {
    {"PK", DESIGN_PEAK, 1, 1, 0},
    {"Modal", DESIGN_PEAK, 1, 1, 0},
    {"PEQ", DESIGN_PEAK, 1, 1, 0},
    {"LP", DESIGN_LOWPASS, 0, 2, kButterworthQ},
    {"LPQ", DESIGN_LOWPASS, 0, 2, kButterworthQ},
    {"HP", DESIGN_HIGHPASS, 0, 2, kButterworthQ},
    {"HPQ", DESIGN_HIGHPASS, 0, 2, kButterworthQ},
    {"BP", DESIGN_BANDPASS, 0, 2, kButterworthQ},
    // Room EQ Wizard's notch, of Q 30, when no Q is given.
    {"NO", DESIGN_NOTCH, 0, 2, 30},
    {"AP", DESIGN_ALLPASS, 0, 1, 0},
    // The shelves of Q 0.7071 when none is given: the cookbook's slope 1.
    {"LS", DESIGN_LOWSHELF, 1, 2, kButterworthQ},
    {"LSC", DESIGN_LOWSHELF, 1, 2, kButterworthQ},
    {"HS", DESIGN_HIGHSHELF, 1, 2, kButterworthQ},
    {"HSC", DESIGN_HIGHSHELF, 1, 2, kButterworthQ},
};

static std::vector<std::string> wordsOf(const std::string &s)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isspace((unsigned char)s[i]))
            i++;
        size_t j = i;
        while (j < s.size() && !isspace((unsigned char)s[j]))
            j++;
        if (j > i)
            w.push_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

static int wordNumber(const std::vector<std::string> &w, size_t i, double *v)
{
    if (i >= w.size())
        return 0;
    char *end;
    return readFinite(w[i].c_str(), &end, v) && *end == '\0';
}

// "IIR Order m Coefficients b0 .. bm a0 .. am", m 1 or 2.
static int eqapoCoefficients(const std::vector<std::string> &w, size_t at, int line, Cascade *out, ImportError *err)
{
    double order;
    if (!(at + 2 < w.size() && w[at + 1] == "Order" && wordNumber(w, at + 2, &order) && at + 3 < w.size() &&
          w[at + 3] == "Coefficients"))
        return refuse(err, line, "IIR is \"IIR Order M Coefficients b0 ... bM a0 ... aM\"");
    if (order != 1 && order != 2)
        return refuse(err, line, "an IIR filter of order %g is not a section: order 1 or 2", order);
    int m = (int)order, n = 2 * (m + 1);
    if (w.size() - (at + 4) != (size_t)n)
        return refuse(err, line, "an IIR filter of order %d has %d coefficients", m, n);
    double v[6] = {0, 0, 0, 0, 0, 0}, c[6];
    for (int i = 0; i < n; i++)
        if (!wordNumber(w, at + 4 + i, &c[i]))
            return refuse(err, line, "\"%.40s\" is not a finite number", w[at + 4 + i].c_str());
    for (int i = 0; i <= m; i++) {
        v[i] = c[i];
        v[3 + i] = c[m + 1 + i];
    }
    return addRow(out, v, 6, line, err);
}

static int eqapoFilter(const std::vector<std::string> &w, int line, Cascade *out, ImportError *err)
{
    if (w.empty() || (w[0] != "ON" && w[0] != "OFF"))
        return refuse(err, line, "a filter is \"Filter: ON TYPE ...\" (or OFF)");
    if (w[0] == "OFF")
        return 1;
    if (w.size() < 2)
        return refuse(err, line, "the filter has no type");
    if (w[1] == "IIR")
        return eqapoCoefficients(w, 1, line, out, err);
    const EqapoType *t = nullptr;
    for (const EqapoType &k : kEqapoTypes)
        if (w[1] == k.name)
            t = &k;
    if (!t)
        return refuse(err, line, "\"%.20s\" is not a filter type of Equalizer APO: PK, Modal, PEQ, LP, LPQ, HP, HPQ, "
                                 "BP, LS, LSC, HS, HSC, NO, AP or IIR", w[1].c_str());
    size_t at = 2;
    // "LS 6dB", "HS 12dB": shelves of a fixed order about a corner frequency.
    if (at < w.size() && (w[1] == "LS" || w[1] == "HS") && (w[at] == "6dB" || w[at] == "12dB"))
        return refuse(err, line, "%s %s (a shelf about its corner frequency) is not a filter Polezo makes: LSC or HSC "
                                 "with Q, or LS or HS",
                      t->name, w[at].c_str());
    // "LSC 10.8 dB": the shelf's slope in dB per octave, 12 the cookbook's S = 1.
    double perOctave = NAN;
    if ((w[1] == "LSC" || w[1] == "HSC") && at + 1 < w.size() && w[at + 1] == "dB") {
        if (!wordNumber(w, at, &perOctave) || !(perOctave > 0))
            return refuse(err, line, "%s's slope is a number of dB per octave above 0", t->name);
        at += 2;
    }
    double fc = NAN, gain = NAN, q = NAN, octaves = NAN;
    for (size_t i = at; i < w.size(); i++) {
        const std::string &k = w[i];
        // Room EQ Wizard's decay of the room's mode that a Modal filter is
        // for, as its text gives it: the peak is the filter.
        if (w[1] == "Modal" && k == "T60" && i + 3 < w.size() && w[i + 1] == "target" && w[i + 3] == "ms") {
            double ms;
            if (!wordNumber(w, i + 2, &ms) || !(ms > 0))
                return refuse(err, line, "T60 target is a number of ms above 0");
            i += 3;
            continue;
        }
        double *into = k == "Fc" ? &fc : k == "Gain" ? &gain : k == "Q" ? &q : nullptr;
        if (k == "BW" && i + 1 < w.size() && w[i + 1] == "Oct") {
            into = &octaves;
            i++;
        }
        if (!into)
            return refuse(err, line, "\"%.20s\" is not a parameter of %s", k.c_str(), t->name);
        if (!wordNumber(w, i + 1, into))
            return refuse(err, line, "%s takes a number", k.c_str());
        i++;
        // Fc's "Hz" and Gain's "dB" after the number.
        if (i + 1 < w.size() && ((into == &fc && w[i + 1] == "Hz") ||
                                 (into == &gain && (w[i + 1] == "dB" || w[i + 1] == "db"))))
            i++;
    }
    if (std::isnan(fc))
        return refuse(err, line, "%s needs Fc", t->name);
    if (t->gain && std::isnan(gain))
        return refuse(err, line, "%s needs Gain", t->name);
    if (!t->gain && !std::isnan(gain))
        return refuse(err, line, "%s takes no Gain", t->name);
    if (!std::isnan(octaves)) {
        if (!std::isnan(q))
            return refuse(err, line, "Q or BW Oct, not both");
        if (!(octaves > 0))
            return refuse(err, line, "BW Oct must be above 0");
        // The analog relation of a bandwidth in octaves to Q.
        double k = pow(2, octaves);
        q = sqrt(k) / (k - 1);
    }
    if (!std::isnan(perOctave) && !std::isnan(q))
        return refuse(err, line, "%s takes its slope in dB or Q, not both", t->name);
    if (std::isnan(q) && std::isnan(perOctave)) {
        if (t->width == 1)
            return refuse(err, line, "%s needs Q or BW Oct", t->name);
        q = t->q;
    }
    DesignRequest r = defaultDesignRequest(t->design, fc);
    r.fs = out->fs;
    r.width = WIDTH_Q;
    r.widthValue = std::isnan(q) ? t->q : q;
    if (t->gain)
        r.gainDb = gain;
    if (t->design == DESIGN_LOWSHELF || t->design == DESIGN_HIGHSHELF) {
        // The cookbook's shelf of that Q: 1/Q^2 = (A + 1/A)(1/S - 1) + 2;
        // or of that slope, S proportional to it, 1 at 12 dB per octave.
        double A = pow(10, gain / 40);
        r.slope = !std::isnan(perOctave) ? perOctave / 12 : 1 / ((1 / (q * q) - 2) / (A + 1 / A) + 1);
    }
    Design d = makeDesign(r);
    if (!d.ok)
        return refuse(err, line, "%s", d.reason);
    if (out->count == kCascadeMaxSections)
        return refuse(err, line, "more than %d sections", kCascadeMaxSections);
    CascadeSection &s = out->sections[out->count++];
    for (int i = 0; i < 3; i++) {
        s.b[i] = d.b[i];
        s.a[i] = d.a[i];
    }
    return 1;
}

static int importEqapo(const std::string &text, double fs, Cascade *out, ImportError *err)
{
    startCascade(out, fs);
    std::vector<std::string> lines = linesOf(text);
    double preampDb = 0;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string &l = lines[n];
        int line = (int)n + 1;
        size_t colon = l.find(':');
        size_t first = l.find_first_not_of(" \t");
        // A line that is not "Command: parameters" is a comment, as the format says.
        if (first == std::string::npos || l[first] == '#' || colon == std::string::npos)
            continue;
        std::vector<std::string> command = wordsOf(l.substr(0, colon));
        std::vector<std::string> w = wordsOf(l.substr(colon + 1));
        if (command.empty())
            continue;
        if (command[0] == "Preamp" && command.size() == 1) {
            double db;
            if (!(w.size() == 2 && wordNumber(w, 0, &db) && (w[1] == "dB" || w[1] == "db")))
                return refuse(err, line, "Preamp is \"Preamp: -6 dB\"");
            preampDb += db;
            continue;
        }
        if (command[0] == "Filter" && command.size() <= 2) {
            if (!eqapoFilter(w, line, out, err))
                return 0;
            continue;
        }
        return refuse(err, line, "\"%.20s\" is not a filter Polezo reads: Preamp and Filter only, for one channel",
                      command[0].c_str());
    }
    out->gain = pow(10, preampDb / 20);
    return finish(out, err);
}

int importCascade(ImportFormat f, const std::string &text, double fs, Cascade *out, ImportError *err)
{
    err->line = 0;
    err->why[0] = '\0';
    switch (f) {
    case IMPORT_SOS:
        return importSos(text, fs, out, err);
    case IMPORT_JSON:
        return importJson(text, fs, out, err);
    case IMPORT_EQAPO:
        return importEqapo(text, fs, out, err);
    case IMPORT_FORMAT_COUNT:
        break;
    }
    return refuse(err, 0, "no such format");
}
