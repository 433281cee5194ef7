// What the commands do with cascades: print one (its text or an export),
// know one on standard input by its header, lines and import.
#include "command.h"
#include "cascade_export.h"
#include "cascade_import.h"
#include "cascade_response.h"
#include "cascade_run.h"
#include "cascade_text.h"
#include "sound_files.h"
#include "emulate.h"
#include "quantized.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <err.h>
#include <sys/stat.h>
#include <string>
#include <vector>

int printCascade(const Call &call, const Cascade &c)
{
    std::string text;
    if (call.given[OPT_EXPORT] || call.given[OPT_FORMAT]) {
        OptionId id = call.given[OPT_EXPORT] ? OPT_EXPORT : OPT_FORMAT;
        ExportFormat f;
        if (!readExportFormat(call, id, &f))
            return 2;
        if (!formatCascadeExport(f, call.given[OPT_DOUBLE], c, &text)) {
            warnx("a coefficient is too large for the %s format", exportFormatName(f));
            return 1;
        }
    } else {
        formatCascade(c, &text);
    }
    fputs(text.c_str(), stdout);
    return 0;
}

// A cascade is known by its first line alone; a first line that is not the
// header is held and read again first, so that plain lines read as ever.
// The header is short: a line that is still going after 64 bytes is none.
static int readsAsCascade(LineInput *in)
{
    char head[kHeldLineSize + 1];
    int n = holdFirstLine(in, head);
    int yes = n > 0 && head[n - 1] == '\n' && (head[n - 1] = '\0', isCascadeHeader(head));
    if (yes)
        dropHeld(in);
    return yes;
}

// The rest of a cascade whose header has been read; name for messages.
static int readCascadeRest(FILE *in, const char *name, Cascade *out)
{
    CascadeReader r;
    cascadeReaderStart(&r);
    char why[256];
    cascadeReaderLine(&r, kCascadeHeader, why, sizeof why);
    std::string line;
    int c;
    for (;;) {
        line.clear();
        while ((c = getc(in)) != EOF && c != '\n')
            if (line.size() < 8192)
                line += (char)c;
        if (c == EOF && line.empty())
            break;
        if (!cascadeReaderLine(&r, line.c_str(), why, sizeof why)) {
            warnx("%s:%d: %s", name, r.line, why);
            return 0;
        }
        if (c == EOF)
            break;
    }
    if (ferror(in)) {
        warnx("%s: %s", name, strerror(errno));
        return 0;
    }
    if (!cascadeReaderFinish(&r, out, why, sizeof why)) {
        warnx("%s: %s", name, why);
        return 0;
    }
    return 1;
}

int stdinCascade(Cascade *c, int *status)
{
    *status = 0;
    if (!readsAsCascade(standardInput()))
        return 0;
    if (!readCascadeRest(stdin, "standard input", c))
        *status = 1;
    return 1;
}

// The cascade of FILE (or standard input): a cascade file, or plain lines,
// each line then a section; 0 or the status.
static int cascadeOfInput(const Call &call, Cascade *c, Section plain[], int *isPlain)
{
    FILE *in = stdin;
    const char *name = "standard input";
    if (call.operandCount) {
        name = call.operands[0];
        in = fopen(name, "r");
        if (!in) {
            warnx("%s: %s", shown(name).text, strerror(errno));
            return 1;
        }
    }
    LineInput fileInput = lineInput(in);
    LineInput *lines = in == stdin ? standardInput() : &fileInput;
    int status = 0;
    if (readsAsCascade(lines)) {
        status = readCascadeRest(in, shown(name).text, c) ? 0 : 1;
    } else {
        // Plain lines: each parameter line a section, as Polezo reads them.
        *isPlain = 1;
        memset(c, 0, sizeof *c);
        c->gain = 1;
        c->fs = 44100;
        Section s = {0, 0, 0, 0};
        while (readSectionLineFrom(lines, &s)) {
            if (c->count == kCascadeMaxSections) {
                warnx("%s: more than %d sections", shown(name).text, kCascadeMaxSections);
                status = 1;
                break;
            }
            plain[c->count] = s;
            c->sections[c->count++] = cascadeSectionOfLine(s);
        }
        if (!status && ferror(in)) {
            warnx("%s: %s", shown(name).text, strerror(errno));
            status = 1;
        } else if (!status && c->count == 0) {
            warnx("%s: no lines", shown(name).text);
            status = 1;
        }
    }
    if (in != stdin)
        fclose(in);
    return status;
}

int runLines(const Call &call)
{
    Cascade c;
    Section plain[kCascadeMaxSections];
    int isPlain = 0;
    if (int status = cascadeOfInput(call, &c, plain, &isPlain))
        return status;
    // Plain lines are lines already: as they were read, to the last digit.
    for (int i = 0; isPlain && i < c.count; i++)
        if (!printLine(plain[i]))
            return 1;
    if (isPlain)
        return 0;
    int missed = 0;
    for (int i = 0; i < c.count; i++) {
        Section line;
        char why[200];
        if (!cascadeSectionLine(c.sections[i], &line, why, sizeof why)) {
            warnx("section %d is not a line: %s", i + 1, why);
            missed++;
            continue;
        }
        if (!printLine(line))
            return 1;
    }
    return missed ? 1 : 0;
}

int runImport(const Call &call)
{
    ImportFormat f;
    if (!importFormatFromName(call.value[OPT_FROM], &f))
        return misuse(call, "--from: \"%s\" is none of %s", shown(call.value[OPT_FROM]).text,
                      importFormatList().c_str());
    double fs;
    if (!optionRate(call, &fs))
        return 2;
    FILE *in = stdin;
    const char *name = "standard input";
    if (call.operandCount) {
        name = call.operands[0];
        in = fopen(name, "r");
        if (!in) {
            warnx("%s: %s", shown(name).text, strerror(errno));
            return 1;
        }
    }
    // A file of sections is small; more than a megabyte is not one.
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0 && text.size() < (1u << 20))
        text.append(buf, n);
    int failed = ferror(in);
    if (in != stdin)
        fclose(in);
    if (failed) {
        warnx("%s: %s", shown(name).text, strerror(errno));
        return 1;
    }
    if (text.size() >= (1u << 20)) {
        warnx("%s: more than a megabyte: not a file of sections", shown(name).text);
        return 1;
    }
    Cascade c;
    ImportError err;
    if (!importCascade(f, text, fs, &c, &err)) {
        if (err.line)
            warnx("%s:%d: %s", shown(name).text, err.line, err.why);
        else
            warnx("%s: %s", shown(name).text, err.why);
        return 1;
    }
    for (int i = 0; i < c.count; i++) {
        double a1 = c.sections[i].a[1], a2 = c.sections[i].a[2];
        if (!(fabs(a2) < 1 && fabs(a1) < 1 + a2))
            warnx("section %d has poles on or outside the unit circle: it is not stable", i + 1);
    }
    return printCascade(call, c);
}

static void describeRoots(const char *what, const CascadeRoot *r, int n, double fs)
{
    for (int i = 0; i < n; i++) {
        double radius = hypot(r[i].re, r[i].im), angle = atan2(r[i].im + 0.0, r[i].re + 0.0);
        printf("    %s %+.9g %+.9gj  radius %.9g  %.6g Hz\n", what, r[i].re + 0.0, r[i].im + 0.0, radius,
               fabs(angle) / (2 * M_PI) * fs);
    }
}

int printCascadeInfo(const Cascade &c)
{
    int order = 0;
    for (int i = 0; i < c.count; i++) {
        const CascadeSection &s = c.sections[i];
        order += s.a[2] != 0 ? 2 : s.a[1] != 0 ? 1 : 0;
        CascadeSectionRoots r = cascadeSectionRoots(s);
        int stable = fabs(s.a[2]) < 1 && fabs(s.a[1]) < 1 + s.a[2];
        printf("section %d\n", i + 1);
        printf("  b      %.17g %.17g %.17g\n", s.b[0], s.b[1], s.b[2]);
        printf("  a      %.17g %.17g %.17g\n", s.a[0], s.a[1], s.a[2]);
        describeRoots("pole", r.poles, 2, c.fs);
        describeRoots("zero", r.zeros, r.nZeros, c.fs);
        printf("  %s\n", stable ? "stable" : "not stable: poles on or outside the unit circle");
        if (stable) {
            CascadePeak p = cascadePartPeak(c, i, i + 1, 0);
            printf("  peak   %.6g dB at %.6g Hz\n", p.db, p.hz);
        }
    }
    printf("cascade of %d sections at %.9g Hz, order %d, gain %.17g\n", c.count, c.fs, order, c.gain);
    if (!cascadeStable(c)) {
        printf("  not stable: no response\n");
        return 0;
    }
    CascadePeak p = cascadePartPeak(c, 0, c.count, 1);
    printf("  stable\n");
    printf("  peak   %.6g dB at %.6g Hz\n", p.db, p.hz);
    printf("  0 Hz   %.6g dB\n", cascadeResponse(c, 0).db);
    printf("  %.9g Hz %.6g dB\n", c.fs / 2, cascadeResponse(c, c.fs / 2).db);
    return 0;
}

// ---- filter --cascade ---------------------------------------------------------

static const int kCascadeChunk = 4096;
static const double kRampSeconds = 0.005;  // as a moving line's ramp

// The cascades of a --cascade file, one after another, each begun by its
// header; read as they fall due.
struct CascadeSource {
    FILE *f;
    const char *name;
    int line;          // lines read so far
    int count;         // cascades taken
    int pending;       // a header read that begins the next
    int done;
};

// The next cascade of src into *c: 1, or 0 at the end (done set), or -1
// refused, said on standard error.
static int nextCascade(CascadeSource *src, Cascade *c)
{
    if (src->done)
        return 0;
    CascadeReader r;
    cascadeReaderStart(&r);
    char why[256];
    std::string text;
    int started = 0;
    if (src->pending) {
        cascadeReaderLine(&r, kCascadeHeader, why, sizeof why);
        started = 1;
        src->pending = 0;
    }
    int ch;
    for (;;) {
        text.clear();
        while ((ch = getc(src->f)) != EOF && ch != '\n')
            if (text.size() < 8192)
                text += (char)ch;
        if (ch == EOF && text.empty())
            break;
        src->line++;
        if (started && isCascadeHeader(text.c_str())) {
            src->pending = 1;
            break;
        }
        r.line = src->line - 1;
        if (!cascadeReaderLine(&r, text.c_str(), why, sizeof why)) {
            warnx("%s:%d: %s", src->name, src->line, why);
            return -1;
        }
        started = 1;
        if (ch == EOF)
            break;
    }
    if (!src->pending)
        src->done = 1;
    if (ferror(src->f)) {
        warnx("%s: %s", src->name, strerror(errno));
        return -1;
    }
    if (!started && src->count > 0)
        return 0;
    if (!cascadeReaderFinish(&r, c, why, sizeof why)) {
        warnx("%s: cascade %d: %s", src->name, src->count + 1, why);
        return -1;
    }
    if (!cascadeStable(*c)) {
        warnx("%s: cascade %d: a section's poles are on or outside the unit circle; it is not run", src->name,
              src->count + 1);
        return -1;
    }
    src->count++;
    return 1;
}

// The file through the chain, one running chain a channel, the cascade's
// own gain and nothing else: no level rule, no fade. With --rate the file's
// cascades follow one another at that many a second, each reached in a
// straight line over 5 ms. A float output keeps what passes ±1; an
// integer one holds it at ±1, counted.
int runCascadeFilter(const Call &call)
{
    const OptionId others[] = {OPT_LINES, OPT_DESIGN, OPT_LEVEL, OPT_RAW};
    for (OptionId o : others)
        if (call.given[o])
            return misuse(call, "--cascade runs the cascade as it is, without %s", optionName(call, o));
    TargetChoice target;
    if (!readTargetChoice(call, &target))
        return 2;
    // CMSIS's functions run coefficients that stay put; how a target moves
    // them (between blocks, at what postShift, with what ramp) is its own
    // program's, not CMSIS's arithmetic, so there is nothing to be bit for
    // bit with.
    if (target.given && call.given[OPT_RATE])
        return misuse(call, "--arith runs one fixed cascade, as CMSIS's functions hold their coefficients; --rate "
                            "moves it");
    double rate = 0;
    if (!optionNumber(call, OPT_RATE, &rate))
        return 2;
    if (call.given[OPT_RATE] && !(rate > 0 && rate <= 44100))
        return misuse(call, "--rate: \"%s\" must be above 0 and at most 44100 cascades a second",
                      shown(call.value[OPT_RATE]).text);
    const char *path = call.value[OPT_CASCADE], *inPath = call.operands[0], *outPath = call.operands[1];
    // The output replaces its file only when whole: never the input's.
    struct stat a, b;
    if (strcmp(inPath, "-") != 0 && stat(inPath, &a) == 0 && stat(outPath, &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
        warnx("%s: the output is the input file %s; write it to another name", shown(outPath).text, shown(inPath).text);
        return 1;
    }
    FILE *f = fopen(path, "r");
    if (!f) {
        warnx("%s: %s", shown(path).text, strerror(errno));
        return 1;
    }
    Shown name = shown(path);
    CascadeSource src = {f, name.text, 0, 0, 0, 0};
    Cascade c;
    if (nextCascade(&src, &c) != 1) {
        fclose(f);
        return 1;
    }
    if (!call.given[OPT_RATE] && src.pending) {
        fclose(f);
        return misuse(call, "%s holds more than one cascade: --rate says how many a second", name.text);
    }
    // The target runs the stages info --arith reports: the gain shared out.
    static Quantized q;
    if (target.given) {
        static Stage stages[kMaxStages];
        int n = cascadeStages(c, stages);
        char qwhy[256];
        const char *arith = kAriths[target.arith].name;
        if (!quantizeCascade(stages, n, target.arith, &q, qwhy, sizeof qwhy)) {
            warnx("%s in %s: %s", name.text, arith, qwhy);
            fclose(f);
            return 1;
        }
        for (int k = 0; k < n; k++)
            if (!stageStable(q.value[k])) {
                warnx("%s in %s: section %d's quantized poles are not inside the unit circle; it is not run", name.text,
                      arith, k + 1);
                fclose(f);
                return 1;
            }
    }
    char why[512];
    SF_INFO info;
    SNDFILE *in = openSoundIn(inPath, &info, why, sizeof why);
    if (!in) {
        warnx("%s: %s", shown(inPath).text, why);
        fclose(f);
        return 1;
    }
    if (info.samplerate != c.fs)
        warnx("%s: %d Hz, the cascade's %.9g Hz: its frequencies move with the rate", shown(inPath).text,
              info.samplerate, c.fs);
    int subtype = soundFormatFor(outPath) & SF_FORMAT_SUBMASK;
    int floatOut = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    SoundOut out;
    if (!openSoundOut(&out, outPath, info.channels, info.samplerate, soundKnownFrames(info), why, sizeof why)) {
        warnx("%s: cannot write: %s", shown(outPath).text, why);
        sf_close(in);
        fclose(f);
        return 1;
    }
    std::vector<CascadeRun> runs(info.channels);
    for (CascadeRun &r : runs)
        cascadeRunStart(&r, c);
    std::vector<TargetFilter> targets(target.given ? info.channels : 0);
    for (TargetFilter &t : targets)
        targetStart(&t, &q, target.rounding);
    int sections = c.count;
    int ramp = (int)nearbyint(kRampSeconds * info.samplerate);
    std::vector<float> frames((size_t)kCascadeChunk * info.channels);
    std::vector<double> channel(kCascadeChunk);
    long long rendered = 0, clipped = 0;
    int failed = 0;
    for (;;) {
        long want = kCascadeChunk;
        if (call.given[OPT_RATE] && !src.done) {
            // The next cascade falls due at its own sample.
            double due = nearbyint(src.count * info.samplerate / rate);
            while (!src.done && rendered >= due) {
                Cascade next;
                int got = nextCascade(&src, &next);
                if (got < 0) {
                    failed = 1;
                    break;
                }
                if (got == 0)
                    break;
                if (next.count != sections) {
                    warnx("%s: cascade %d has %d sections, not the %d of the first; a cascade moves section by section",
                          name.text, src.count, next.count, sections);
                    failed = 1;
                    break;
                }
                for (CascadeRun &r : runs)
                    cascadeRunRetarget(&r, next, ramp);
                due = nearbyint(src.count * info.samplerate / rate);
            }
            if (failed)
                break;
            if (!src.done && due - rendered < want)
                want = (long)(due - rendered);
        }
        sf_count_t got = sf_readf_float(in, frames.data(), want);
        if (got <= 0)
            break;
        for (int ch = 0; ch < info.channels; ch++) {
            for (sf_count_t i = 0; i < got; i++)
                channel[i] = frames[i * info.channels + ch];
            if (target.given)
                targetProcess(&targets[ch], channel.data(), channel.data(), (int)got);
            else
                cascadeRunBlock(&runs[ch], channel.data(), channel.data(), (int)got);
            for (sf_count_t i = 0; i < got; i++) {
                double y = channel[i];
                if (!floatOut && fabs(y) > 1) {
                    y = y > 0 ? 1 : -1;
                    clipped++;
                }
                frames[i * info.channels + ch] = (float)y;
            }
        }
        if (!writeSoundOut(&out, frames.data(), got)) {
            warnx("%s: cannot write: %s", shown(outPath).text,
                  out.failure ? out.failure : out.sf ? sf_strerror(out.sf) : strerror(errno));
            failed = 1;
            break;
        }
        rendered += got;
    }
    fclose(f);
    int readFailed = !failed && sf_error(in) != SF_ERR_NO_ERROR;
    if (readFailed)
        warnx("%s: %s", shown(inPath).text, sf_strerror(in));
    sf_close(in);
    if (failed || readFailed || rendered == 0) {
        if (!failed && !readFailed)
            warnx("%s: no frames", shown(inPath).text);
        abandonSoundOut(&out);
        return 1;
    }
    if (!finishSoundOut(&out, why, sizeof why)) {
        warnx("%s: cannot write: %s", shown(outPath).text, why);
        return 1;
    }
    if (target.given) {
        long over = 0, clips = 0;
        for (const TargetFilter &t : targets) {
            over += t.overflows;
            clips += t.inputClips;
        }
        const char *arith = kAriths[target.arith].name;
        if (clips)
            warnx("%s: %ld input samples beyond %s's range, clamped", shown(inPath).text, clips, arith);
        if (over)
            warnx("%s: %ld section outputs %s in %s", shown(outPath).text, over,
                  target.arith == ARITH_Q15 ? "saturated" : "wrapped round", arith);
    }
    if (clipped)
        warnx("%s: %lld of %lld samples clipped at ±1; a float output keeps them", shown(outPath).text, clipped,
              rendered * info.channels);
    return 0;
}
