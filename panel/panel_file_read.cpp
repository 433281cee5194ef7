// Reading a panel file: each keyword is one row of kKeywords and one small
// function, a line at a time, in the style of the cascade's own reader.
#include "panel_file.h"

#include "cascade_text.h"
#include "panel_args.h"
#include "scales.h"
#include "sound_source.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>


// Listen's level and pitch, as its fields take them.
static const double kLevelLowestDb = -120;
static const double kPitchLowestHz = 1;

namespace {

enum { CHAIN_NONE = -1, CHAIN_A = 0, CHAIN_B = 1 };

struct Reader {
    PanelDocument doc;
    int line;
    int cascadeFile;        // the first line was a cascade's: the whole file is one
    int inChain;            // CHAIN_NONE, or the block being read
    int chainLine[2];       // where each "cascade" began; 0 when not seen
    int chainDone[2];
    int sectionSeen[2][kCascadeMaxSections];
    CascadeReader cascade;
    int seen[16];           // a keyword's line, for "a second" and for the checks at the end
};

struct Words {
    const char *p;
};

// dst, zeroed, with as much of src as fits: every byte of a document is set,
// so two documents compare whole.
void copyText(char *dst, int size, const char *src)
{
    memset(dst, 0, size);
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
}

int refuse(char *why, int size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int refuse(char *why, int size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vsnprintf(why, size, format, ap);
    va_end(ap);
    return 0;
}

void skipSpace(Words *w)
{
    while (*w->p == ' ' || *w->p == '\t' || *w->p == '\r')
        w->p++;
}

int atEnd(Words *w)
{
    skipSpace(w);
    return *w->p == '\0' || *w->p == '#';
}

// The next word, up to a space, a quote or a comment; "" at the end.
void nextWord(Words *w, char *out, int size)
{
    skipSpace(w);
    int n = 0;
    while (*w->p && !isspace((unsigned char)*w->p) && *w->p != '#' && *w->p != '"') {
        if (n < size - 1)
            out[n++] = *w->p;
        w->p++;
    }
    out[n] = '\0';
}

int nextNumber(Words *w, double *v)
{
    char word[64];
    nextWord(w, word, sizeof word);
    char *end;
    errno = 0;
    double x = strtod(word, &end);
    if (!word[0] || *end || !std::isfinite(x) || (errno == ERANGE && fabs(x) > 1))
        return 0;
    *v = x;
    return 1;
}

int nextQuoted(Words *w, char *out, int size)
{
    skipSpace(w);
    return unquoteText(&w->p, out, size);
}

int named(const char *word, const char *const *names, int n)
{
    for (int i = 0; i < n; i++)
        if (!strcmp(word, names[i]))
            return i;
    return -1;
}

int noMore(Words *w, const char *keyword, char *why, int size)
{
    if (atEnd(w))
        return 1;
    return refuse(why, size, "\"%s\" has more after it than it takes", keyword);
}

// ---- the keywords -----------------------------------------------------------

int readSelected(Reader *r, Words *w, char *why, int size)
{
    double v;
    if (!nextNumber(w, &v) || v != floor(v) || v < 1 || v > kCascadeMaxSections)
        return refuse(why, size, "\"selected\" takes a section's number, 1 to %d", kCascadeMaxSections);
    r->doc.selected = (int)v - 1;
    return noMore(w, "selected", why, size);
}

int readDesign(Reader *r, Words *w, char *why, int size)
{
    DesignFields &d = r->doc.design;
    char word[64];
    nextWord(w, word, sizeof word);
    if (!isPanelWord(word))
        return refuse(why, size, "\"design\" takes a design's name first, a word of letters and digits");
    copyText(d.type, sizeof d.type, word);
    nextWord(w, word, sizeof word);
    if (strcmp(word, "q") && strcmp(word, "bw"))
        return refuse(why, size, "\"design\" takes \"q\" or \"bw\" after the name, for what the width field holds");
    d.widthIsBandwidth = word[0] == 'b';
    int given[DESIGN_FIELD_COUNT] = {0};
    while (!atEnd(w)) {
        nextWord(w, word, sizeof word);
        if (!strcmp(word, "matched")) {
            if (d.matched++)
                return refuse(why, size, "the design's matched a second time");
            continue;
        }
        int k = named(word, kDesignFieldKeys, DESIGN_FIELD_COUNT);
        if (k < 0)
            return refuse(why, size, "\"%s\" is not a field of the design row: f0, width, gain, slope or matched",
                          word);
        if (given[k]++)
            return refuse(why, size, "the design's field %s a second time", word);
        if (!nextQuoted(w, d.text[k], kFieldTextSize))
            return refuse(why, size, "the design's field %s takes a quoted text of at most %d bytes", word,
                          kFieldTextSize - 1);
    }
    return 1;
}

int readAxis(Reader *r, Words *w, char *why, int size)
{
    PlotAxes &p = r->doc.plot;
    char word[64];
    nextWord(w, word, sizeof word);
    if (strcmp(word, "log") && strcmp(word, "linear"))
        return refuse(why, size, "\"axis\" takes \"log\" or \"linear\" first");
    p.logAxis = word[1] == 'o';
    Words at = *w;
    nextWord(w, word, sizeof word);
    if (!strcmp(word, "whole")) {
        p.freqZoomed = 0;
        return noMore(w, "axis", why, size);
    }
    *w = at;
    double lo, hi;
    if (!nextNumber(w, &lo) || !nextNumber(w, &hi) || !(lo < hi) || lo < 0 || (p.logAxis && !(lo > 0)))
        return refuse(why, size, "\"axis\" takes \"whole\" or the lowest and highest frequency shown, "
                                 "low below high, above 0 Hz on a log axis");
    p.freqZoomed = 1;
    p.freqLo = lo;
    p.freqHi = hi;
    return noMore(w, "axis", why, size);
}

int readDb(Reader *r, Words *w, char *why, int size)
{
    PlotAxes &p = r->doc.plot;
    Words at = *w;
    char word[64];
    nextWord(w, word, sizeof word);
    if (!strcmp(word, "auto")) {
        p.dbFixed = 0;
        return noMore(w, "db", why, size);
    }
    *w = at;
    double top, bottom;
    if (!nextNumber(w, &top) || !nextNumber(w, &bottom) || !(top - bottom >= kMinDbSpan * (1 - 1e-9)) ||
        !(top - bottom <= kMaxDbSpan * (1 + 1e-9)))
        return refuse(why, size, "\"db\" takes \"auto\" or the top and the bottom in dB, %g to %g dB apart",
                      kMinDbSpan, kMaxDbSpan);
    p.dbFixed = 1;
    p.dbTop = top;
    p.dbBottom = bottom;
    return noMore(w, "db", why, size);
}

int readOverlay(Reader *r, Words *w, char *why, int size)
{
    char word[64];
    nextWord(w, word, sizeof word);
    int k = named(word, kOverlayNames, OVERLAY_COUNT);
    if (k < 0)
        return refuse(why, size, "\"overlay\" takes none, phase or delay");
    r->doc.plot.overlay = k;
    return noMore(w, "overlay", why, size);
}

int readAlone(Reader *r, Words *w, char *why, int size)
{
    char word[64];
    nextWord(w, word, sizeof word);
    if (strcmp(word, "yes") && strcmp(word, "no"))
        return refuse(why, size, "\"alone\" takes yes or no");
    r->doc.plot.sectionAlone = word[0] == 'y';
    return noMore(w, "alone", why, size);
}

int readListen(Reader *r, Words *w, char *why, int size)
{
    ListenChoice &l = r->doc.listen;
    char word[64];
    nextWord(w, word, sizeof word);
    int known = 0;
    for (int k = 0; k < SOURCE_KIND_COUNT; k++)
        known |= !strcmp(word, sourceKindName(k));
    if (!known)
        return refuse(why, size, "\"%s\" is not one of Listen's sources", word);
    copyText(l.source, sizeof l.source, word);
    while (!atEnd(w)) {
        nextWord(w, word, sizeof word);
        if (!strcmp(word, "pitch")) {
            if (!nextNumber(w, &l.pitchHz) || l.pitchHz < kPitchLowestHz)
                return refuse(why, size, "Listen's pitch is a number of Hz, at least %g", kPitchLowestHz);
        } else if (!strcmp(word, "level")) {
            if (!nextNumber(w, &l.levelDb) || l.levelDb < kLevelLowestDb || l.levelDb > 0)
                return refuse(why, size, "Listen's level is %g to 0 dBFS", kLevelLowestDb);
        } else if (!strcmp(word, "play")) {
            nextWord(w, word, sizeof word);
            if (strcmp(word, "a") && strcmp(word, "b"))
                return refuse(why, size, "Listen plays a or b");
            l.playB = word[0] == 'b';
        } else {
            return refuse(why, size, "\"%s\" is not one of Listen's settings: pitch, level or play", word);
        }
    }
    return 1;
}

int readSound(Reader *r, Words *w, char *why, int size)
{
    if (!nextQuoted(w, r->doc.listen.sound, kPathTextSize) || !r->doc.listen.sound[0])
        return refuse(why, size, "\"sound\" takes a sound file's name in quotes");
    return noMore(w, "sound", why, size);
}

int chainNamed(Words *w, const char *keyword, char *why, int size)
{
    char word[64];
    nextWord(w, word, sizeof word);
    if (!strcmp(word, "a"))
        return CHAIN_A;
    if (!strcmp(word, "b"))
        return CHAIN_B;
    refuse(why, size, "\"%s\" takes a or b first", keyword);
    return CHAIN_NONE;
}

int readCascadeStart(Reader *r, Words *w, char *why, int size)
{
    int k = chainNamed(w, "cascade", why, size);
    if (k == CHAIN_NONE)
        return 0;
    if (r->chainLine[k])
        return refuse(why, size, "a second cascade %c", "ab"[k]);
    if (!noMore(w, "cascade", why, size))
        return 0;
    r->chainLine[k] = r->line;
    r->inChain = k;
    cascadeReaderStart(&r->cascade);
    return 1;
}

int readSection(Reader *r, Words *w, char *why, int size)
{
    int k = chainNamed(w, "section", why, size);
    if (k == CHAIN_NONE)
        return 0;
    if (!r->chainDone[k])
        return refuse(why, size, "a section of cascade %c before the cascade itself", "ab"[k]);
    PanelChain &c = k == CHAIN_A ? r->doc.a : r->doc.b;
    double v;
    if (!nextNumber(w, &v) || v != floor(v) || v < 1 || v > c.cascade.count)
        return refuse(why, size, "cascade %c has sections 1 to %d", "ab"[k], c.cascade.count);
    int i = (int)v - 1;
    if (r->sectionSeen[k][i]++)
        return refuse(why, size, "section %d of cascade %c a second time", i + 1, "ab"[k]);
    char word[64];
    nextWord(w, word, sizeof word);
    if (!isPanelWord(word))
        return refuse(why, size, "a section's kind is a word of letters and digits, as \"hand\" or \"peak\"");
    SectionTag &t = c.tags[i];
    copyText(t.kind, sizeof t.kind, word);
    nextWord(w, word, sizeof word);
    t.bypassed = !strcmp(word, "bypassed");
    if (t.bypassed)
        nextWord(w, word, sizeof word);
    if (!strcmp(word, "line")) {
        double v[4];
        for (int j = 0; j < 4; j++)
            if (!nextNumber(w, &v[j]))
                return refuse(why, size, "a section's line is four numbers, as the viewer reads them");
        Section line = {(float)v[0], (float)v[1], (float)v[2], (float)v[3]};
        if (!sectionInRange(line)) {
            char problem[128];
            sectionRangeProblem(line, problem, sizeof problem);
            return refuse(why, size, "a section's line out of range: %s", problem);
        }
        t.hasLine = 1;
        t.line = line;
    } else if (word[0]) {
        return refuse(why, size, "after a section's kind only \"bypassed\" and its \"line\"");
    }
    return noMore(w, "section", why, size);
}

typedef int (*KeywordReader)(Reader *r, Words *w, char *why, int size);

struct Keyword {
    const char *name;
    KeywordReader read;
    int once;   // at most once a file; a cascade's "once" is its own
};

const Keyword kKeywords[] = {
    {"selected", readSelected, 1}, {"design", readDesign, 1}, {"axis", readAxis, 1},
    {"db", readDb, 1},             {"overlay", readOverlay, 1}, {"alone", readAlone, 1},
    {"listen", readListen, 1},     {"sound", readSound, 1},     {"cascade", readCascadeStart, 0},
    {"section", readSection, 0},
};
const int kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];
static_assert(kKeywordCount <= 16, "Reader::seen has a slot for each keyword");

enum { KEY_SELECTED = 0, KEY_AXIS = 2, KEY_LISTEN = 6 };

// ---- the file ---------------------------------------------------------------

// The first line: which file this is, and of which version.
int readFirstLine(Reader *r, const char *text, char *why, int size)
{
    if (isCascadeHeader(text)) {
        r->cascadeFile = 1;
        r->inChain = CHAIN_A;
        r->chainLine[CHAIN_A] = 1;
        cascadeReaderStart(&r->cascade);
        return cascadeReaderLine(&r->cascade, text, why, size);
    }
    Words w = {text};
    char word[64];
    nextWord(&w, word, sizeof word);
    double version;
    if (strcmp(word, kPanelFileMagic) || !nextNumber(&w, &version) || version != floor(version) || version < 1 ||
        !atEnd(&w))
        return refuse(why, size, "not a panel file: it begins with neither \"%s %d\" nor \"%s\"", kPanelFileMagic,
                      kPanelFileVersion, kCascadeHeader);
    if (version > kPanelFileVersion)
        return refuse(why, size, "written by a newer polezo-panel, in version %.0f of the format; this one reads "
                                 "version %d",
                      version, kPanelFileVersion);
    return 1;
}

int endsChain(const char *text)
{
    Words w = {text};
    char word[8];
    nextWord(&w, word, sizeof word);
    return !strcmp(word, "end") && atEnd(&w);
}

int finishChain(Reader *r, char *why, int size)
{
    int k = r->inChain;
    PanelChain &c = k == CHAIN_A ? r->doc.a : r->doc.b;
    if (!cascadeReaderFinish(&r->cascade, &c.cascade, why, size))
        return 0;
    r->chainDone[k] = 1;
    r->inChain = CHAIN_NONE;
    if (k == CHAIN_B)
        r->doc.hasB = 1;
    return 1;
}

int readLine(Reader *r, const char *text, char *why, int size)
{
    r->line++;
    if (strlen(text) >= (size_t)kPanelLineMax)
        return refuse(why, size, "the line is longer than %d characters", kPanelLineMax - 1);
    if (r->line == 1)
        return readFirstLine(r, text, why, size);
    if (r->inChain != CHAIN_NONE) {
        if (!r->cascadeFile && endsChain(text))
            return finishChain(r, why, size);
        return cascadeReaderLine(&r->cascade, text, why, size);
    }
    Words w = {text};
    if (atEnd(&w))
        return 1;
    char word[64];
    nextWord(&w, word, sizeof word);
    for (int i = 0; i < kKeywordCount; i++) {
        if (strcmp(word, kKeywords[i].name))
            continue;
        if (kKeywords[i].once && r->seen[i])
            return refuse(why, size, "a second \"%s\", after line %d's", word, r->seen[i]);
        r->seen[i] = r->line;
        return kKeywords[i].read(r, &w, why, size);
    }
    return refuse(why, size, "\"%s\" is not a line of a panel file", word);
}

// What can be judged only once the whole file is in. *line is the line to
// blame.
int finishFile(Reader *r, int *line, char *why, int size)
{
    PanelDocument &d = r->doc;
    *line = 0;
    if (r->inChain != CHAIN_NONE) {
        if (!r->cascadeFile)
            return refuse(why, size, "the file ends inside cascade %c, begun on line %d, with no \"end\": it is cut "
                                 "short",
                          "ab"[r->inChain], r->chainLine[r->inChain]);
        if (!finishChain(r, why, size))
            return 0;
    }
    if (!r->chainDone[CHAIN_A])
        return refuse(why, size, r->line ? "no cascade a" : "empty: not a panel file");
    d.rate = d.a.cascade.fs;
    if (d.hasB && d.b.cascade.fs != d.rate) {
        *line = r->chainLine[CHAIN_B];
        return refuse(why, size, "cascade b is at %.17g Hz and cascade a at %.17g Hz: the two are compared at one "
                                 "rate",
                      d.b.cascade.fs, d.rate);
    }
    if (d.selected >= d.a.cascade.count) {
        *line = r->seen[KEY_SELECTED];
        return refuse(why, size, "section %d is selected, and cascade a has %d", d.selected + 1,
                      d.a.cascade.count);
    }
    if (d.plot.freqZoomed && d.plot.freqHi > d.rate / 2) {
        *line = r->seen[KEY_AXIS];
        return refuse(why, size, "the axis reaches %.17g Hz, above half the rate, %.17g Hz", d.plot.freqHi,
                      d.rate / 2);
    }
    if (d.listen.pitchHz > d.rate / 2 || (d.listen.playB && !d.hasB)) {
        *line = r->seen[KEY_LISTEN];
        if (d.listen.playB && !d.hasB)
            return refuse(why, size, "Listen plays b, and there is no cascade b");
        return refuse(why, size, "Listen's pitch %.17g Hz lies above half the rate, %.17g Hz", d.listen.pitchHz,
                      d.rate / 2);
    }
    return 1;
}

void readerStart(Reader *r)
{
    memset(r, 0, sizeof *r);
    defaultPanelDocument(&r->doc, kStartSection);
    r->inChain = CHAIN_NONE;
}

// The lines of a stream or a string alike, refused at the first fault.
template <typename NextChar>
int readAll(Reader *r, NextChar next, int *line, char *why, int size)
{
    std::string text;
    int c;
    for (;;) {
        text.clear();
        while ((c = next()) != EOF && c != '\n')
            if (text.size() <= (size_t)kPanelLineMax)
                text += (char)c;
        if (c == EOF && text.empty())
            break;
        if (memchr(text.data(), '\0', text.size())) {
            *line = r->line + 1;
            return refuse(why, size, "a NUL byte in the line");
        }
        if (!readLine(r, text.c_str(), why, size)) {
            *line = r->line;
            return 0;
        }
        if (c == EOF)
            break;
    }
    return 1;
}

}  // namespace

int readPanelFile(FILE *in, PanelDocument *out, int *line, char *why, int size)
{
    Reader *r = new Reader;
    readerStart(r);
    int ok = readAll(r, [in] { return getc(in); }, line, why, size);
    if (ok && ferror(in)) {
        *line = 0;
        ok = refuse(why, size, "%s", strerror(errno));
    }
    if (ok)
        ok = finishFile(r, line, why, size);
    if (ok)
        *out = r->doc;
    delete r;
    return ok;
}

int readPanelText(const std::string &text, PanelDocument *out, int *line, char *why, int size)
{
    Reader *r = new Reader;
    readerStart(r);
    size_t at = 0;
    int ok = readAll(r, [&] { return at < text.size() ? (unsigned char)text[at++] : EOF; }, line, why, size);
    if (ok)
        ok = finishFile(r, line, why, size);
    if (ok)
        *out = r->doc;
    delete r;
    return ok;
}
