// polezo-design filter: a sound file through the section, as Listen plays
// it in polezo-panel (sound_stream.h), one filter a channel.
//
//   polezo-design filter "700 0.99 4500 0.9" in.wav out.flac
//   polezo-design filter --design "notch 50 --q 30" in.wav out.wav
//   polezo-design sweep A B --seconds 3 --rate 200 --no-wait |
//       polezo-design filter --lines - --rate 200 in.wav out.wav
//
// The output appears whole or not at all (sound_files.h). A line runs on
// the file's own samples: its frequencies are angles, so at a rate other
// than 44100 Hz they scale with the rate, which is said once on standard
// error. A design given with --design is made at the file's own rate. The
// ramps and the fade are times, the same at every rate.
#include "command.h"
#include "constants.h"
#include "rate.h"
#include "sound_files.h"
#include "sound_stream.h"
#include "emulate.h"
#include "quantized.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <err.h>
#include <sys/stat.h>
#include <vector>

static const int kChunkFrames = 4096;
static const double kMaxLineRate = kSampleRate;  // a line a sample

// ---- the lines of a moving filter --------------------------------------------

struct LineSource {
    FILE *f;
    const char *path;
    Section now;       // as the viewer reads: fields not given keep their values
    double rate;       // lines a second
    double fileRate;   // samples a second
    long count;        // lines taken so far
    long lineNumber;   // lines of the file read so far, for messages
    int done;          // end of file or "Exit": the last line holds
};

// The next parameter line into src->now; 0 when there is none.
static int nextLine(LineSource *src)
{
    if (!src->done && readSectionLineCounted(src->f, &src->now, &src->lineNumber)) {
        src->count++;
        // Such a line would be refused on the command line; here it is
        // silence, and the user hears why not from the sound.
        char why[160];
        if (!sectionUsable(src->now, why, sizeof why))
            warnx("%s: line %ld: %s; silent until the next line", shown(src->path).text, src->lineNumber, why);
        return 1;
    }
    src->done = 1;
    return 0;
}

// The sample at which line k (from 0) starts, in double: at a slow rate it
// lies past any count of samples a file holds, and no line after it is due.
static double lineStart(const LineSource *src, long k)
{
    return nearbyint(k * src->fileRate / src->rate);
}

// ---- rendering ----------------------------------------------------------------

static int render(SNDFILE *in, int channels, SoundOut *out, LineSource *lines, StreamFilter *filters,
                  LevelRule level, long long *rendered)
{
    std::vector<float> buffer((size_t)kChunkFrames * channels), one(kChunkFrames);
    float *frames = buffer.data(), *channel = one.data();
    long at = 0;
    for (;;) {
        long want = kChunkFrames;
        if (lines && !lines->done) {
            double due = lineStart(lines, lines->count);
            while (!lines->done && at >= due) {
                if (nextLine(lines))
                    for (int c = 0; c < channels; c++)
                        streamRetarget(&filters[c], streamTarget(lines->now, level, 0));
                due = lineStart(lines, lines->count);
            }
            if (!lines->done && due - at < want)
                want = (long)(due - at);
        }
        sf_count_t got = sf_readf_float(in, frames, want);
        if (got <= 0)
            return sf_error(in) == SF_ERR_NO_ERROR;
        *rendered += got;
        if (channels == 1)
            streamProcess(&filters[0], frames, frames, (int)got);
        for (int c = 0; c < channels && channels > 1; c++) {
            for (sf_count_t i = 0; i < got; i++)
                channel[i] = frames[i * channels + c];
            streamProcess(&filters[c], channel, channel, (int)got);
            for (sf_count_t i = 0; i < got; i++)
                frames[i * channels + c] = channel[i];
        }
        if (!writeSoundOut(out, frames, got))
            return 0;
        at += got;
    }
}

// ---- in the target's arithmetic ------------------------------------------------

// The file through the quantized section, one emulated filter a channel,
// with no ramp, no fade and no guard: what the target itself would play.
static int renderTarget(SNDFILE *in, int channels, SoundOut *out, TargetFilter *filters, long long *rendered)
{
    std::vector<float> buffer((size_t)kChunkFrames * channels);
    std::vector<double> one(kChunkFrames);
    float *frames = buffer.data();
    double *channel = one.data();
    for (;;) {
        sf_count_t got = sf_readf_float(in, frames, kChunkFrames);
        if (got <= 0)
            return sf_error(in) == SF_ERR_NO_ERROR;
        *rendered += got;
        for (int c = 0; c < channels; c++) {
            for (sf_count_t i = 0; i < got; i++)
                channel[i] = frames[i * channels + c];
            targetProcess(&filters[c], channel, channel, (int)got);
            for (sf_count_t i = 0; i < got; i++)
                frames[i * channels + c] = (float)channel[i];
        }
        if (!writeSoundOut(out, frames, got))
            return 0;
    }
}

// ---- the command ------------------------------------------------------------

// What the command line asks for, read and checked; 0 when done, else the
// status of what was reported.
struct FilterJob {
    const char *in, *out;
    Section fixed;        // the line, or the first of --lines
    LineSource lines;     // lines.f null for a fixed line
    LevelRule level;
    int designed;         // --design: the request, made at IN's rate
    DesignRequest design;
};

// What --design takes: a design's own command line, without the options
// that have no place in a render (the rate is IN's).
static const Option kDesignInputs[] = {
    {OPT_Q, "--q", "Q", SHOWN, 0},
    {OPT_BW, "--bw", "HZ", SHOWN_AS_OR, 0},
    {OPT_GAIN, "--gain", "DB", SHOWN, 0},
    {OPT_SLOPE, "--slope", "S", SHOWN, 0},
    {OPT_MATCHED, "--matched", nullptr, SHOWN, 0},
};
static const Command kDesignInFilter = {
    nullptr, nullptr, nullptr, "F0", {1, 1, "F0 is missing", "one F0 only"}, nullptr, kDesignInputs,
    (int)(sizeof kDesignInputs / sizeof kDesignInputs[0]), 0, designShows};

// --design "notch 50 --q 30": the words read as the design's command reads
// them; a misuse shows that design's usage.
static int readDesignOption(const Call &call, FilterJob *job)
{
    char words[1024];
    if (snprintf(words, sizeof words, "%s", call.value[OPT_DESIGN]) >= (int)sizeof words)
        return misuse(call, "--design: too long");
    char *argv[16];
    int argc = 0;
    for (char *w = strtok(words, " \t\n"); w; w = strtok(nullptr, " \t\n")) {
        if (argc == 16)
            return misuse(call, "--design: too many words");
        argv[argc++] = w;
    }
    DesignType type;
    if (argc == 0 || !designTypeFromName(argv[0], &type))
        return misuse(call, "--design: \"%s\" must be a design and its F0, as \"notch 50 --q 30\"",
                      shown(call.value[OPT_DESIGN]).text);
    Call design;
    if (int status = sortArguments(kDesignInFilter, argv[0], argc - 1, argv + 1, &design))
        return status;
    if (design.operandCount != 1)
        return misuse(design, "%s", design.operandCount ? "one F0 only" : "F0 is missing");
    if (int status = readDesignRequest(design, &job->design))
        return status;
    job->designed = 1;
    return 0;
}

// Whether two names are one file, by device and inode: another name, a
// link or a path through a symbolic link is the same file all the same.
static int sameFile(const char *a, const char *b)
{
    struct stat sa, sb;
    if (strcmp(a, "-") == 0 || strcmp(b, "-") == 0 || stat(a, &sa) != 0 || stat(b, &sb) != 0)
        return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

static int readJob(const Call &call, FilterJob *job)
{
    // The command's row has made them IN OUT with --lines or --design, else
    // LINE IN OUT.
    int moving = call.given[OPT_LINES];
    int designed = call.given[OPT_DESIGN];
    if (moving && designed)
        return misuse(call, "--lines and --design: one or the other");
    job->in = call.operands[moving || designed ? 0 : 1];
    job->out = call.operands[moving || designed ? 1 : 2];
    // The output replaces its file only when whole; that would be the input
    // lost, or the lines still to be read.
    if (sameFile(job->in, job->out)) {
        warnx("%s: the output is the input file %s; write it to another name", shown(job->out).text,
              shown(job->in).text);
        return 1;
    }
    if (moving && sameFile(call.value[OPT_LINES], job->out)) {
        warnx("%s: the output is the --lines file; write it to another name", shown(job->out).text);
        return 1;
    }
    if (moving != call.given[OPT_RATE])
        return misuse(call, moving ? "--lines needs --rate" : "--rate goes with --lines");
    if (call.given[OPT_LEVEL] && call.given[OPT_RAW])
        return misuse(call, "--level and --raw: one or the other");
    job->level = {call.given[OPT_RAW], kDefaultLevelDb};
    if (!optionNumber(call, OPT_LEVEL, &job->level.levelDb))
        return 2;
    if (job->level.levelDb > 0)
        return misuse(call, "--level: \"%s\" must be at most 0 dBFS", call.value[OPT_LEVEL]);
    job->lines = {};
    job->designed = 0;
    if (designed)
        return readDesignOption(call, job);
    if (!moving) {
        if (!parseLineArgument(call, "LINE", call.operands[0], 0, &job->fixed))
            return 2;
        if (!call.given[OPT_RAW] && !streamTarget(job->fixed, job->level, 0).audible) {
            warnx("LINE: %s; only --raw renders it", stabilityName(sectionStability(sectionCoefficients(job->fixed))));
            return 1;
        }
        return 0;
    }
    const char *path = call.value[OPT_LINES];
    job->lines.path = path;
    if (!optionNumber(call, OPT_RATE, &job->lines.rate))
        return 2;
    if (!(job->lines.rate > 0 && job->lines.rate <= kMaxLineRate))
        return misuse(call, "--rate: \"%s\" must be above 0 and at most %g lines per second", call.value[OPT_RATE],
                      kMaxLineRate);
    if (strcmp(path, "-") == 0 && strcmp(job->in, "-") == 0)
        return misuse(call, "--lines and IN cannot both be standard input");
    job->lines.f = strcmp(path, "-") == 0 ? stdin : fopen(path, "r");
    if (!job->lines.f) {
        warn("%s", shown(path).text);
        return 1;
    }
    struct stat st;
    if (fstat(fileno(job->lines.f), &st) == 0 && S_ISDIR(st.st_mode)) {
        warnx("%s: %s", shown(path).text, strerror(EISDIR));
        return 1;
    }
    if (!nextLine(&job->lines)) {
        if (ferror(job->lines.f))
            warnx("%s: %s", shown(path).text, strerror(errno));
        else
            warnx("%s: no lines", shown(path).text);
        return 1;
    }
    job->fixed = job->lines.now;
    return 0;
}

int runFilter(const Call &call)
{
    if (call.given[OPT_CASCADE])
        return runCascadeFilter(call);
    FilterJob job;
    TargetChoice target;
    if (!readTargetChoice(call, &target))
        return 2;
    if (target.given && call.given[OPT_LINES])
        return misuse(call, "--arith runs one fixed LINE; --lines moves it");
    int status = readJob(call, &job);
    if (status)
        return status;
    int moving = job.lines.f != nullptr;

    // The level's gain goes into the coefficients, as a target holds it.
    static Quantized q;
    std::vector<TargetFilter> targets;
    if (target.given) {
        Stage st = lineStage(job.fixed, levelGain(sectionCoefficients(job.fixed), job.level));
        char qwhy[256];
        if (!quantizeCascade(&st, 1, target.arith, &q, qwhy, sizeof qwhy)) {
            warnx("LINE in %s: %s", kAriths[target.arith].name, qwhy);
            return 1;
        }
        if (!stageStable(q.value[0]) && !job.level.raw) {
            warnx("LINE in %s: the quantized poles are not inside the unit circle; only --raw renders it",
                  kAriths[target.arith].name);
            return 1;
        }
    }

    char why[512];
    SF_INFO info;
    SNDFILE *in = openSoundIn(job.in, &info, why, sizeof why);
    if (!in) {
        warnx("%s: %s", shown(job.in).text, why);
        return 1;
    }
    job.lines.fileRate = info.samplerate;
    double designGain = 1;  // what a design's line leaves out
    if (job.designed) {
        job.design.fs = info.samplerate;
        Design d = makeDesign(job.design);
        if (!d.ok) {
            warnx("%s at %d Hz, %s's rate: %s", designTypeName(job.design.type), info.samplerate, shown(job.in).text,
                  d.reason);
            sf_close(in);
            return 1;
        }
        job.fixed = d.line;
        designGain = d.gain;
    } else if (info.samplerate != kSampleRate) {
        // A line's frequencies are angles at the viewer's 44100 Hz.
        warnx("%s: %d Hz: the line's frequencies play at %d/44100 of themselves there, its poles at %g Hz at %.6g Hz; "
              "--design makes a design at the file's rate",
              shown(job.in).text, info.samplerate, info.samplerate, (double)job.fixed.poleHz,
              hzAtRate(job.fixed.poleHz, info.samplerate));
    }

    // A float file holds a sample beyond ±1 as it is; an integer one (FLAC,
    // Vorbis) cannot, and what is held at ±1 is counted and said, as sox does.
    int subtype = soundFormatFor(job.out) & SF_FORMAT_SUBMASK;
    int floatOut = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    std::vector<StreamFilter> filters(info.channels);
    StreamTarget start = streamTarget(job.fixed, job.level, !moving && job.level.raw);
    // Raw, a design renders as itself, its gain included.
    if (job.level.raw)
        start.gain *= designGain;
    for (int c = 0; c < info.channels; c++) {
        streamStart(&filters[c], start, info.samplerate);
        filters[c].unbounded = floatOut;
    }

    // A pipe's length is not known until it ends.
    long long declared = soundKnownFrames(info) >= 0 ? soundDeclaredFrames(in, info) : -1;
    if (declared == 0) {
        warnx("%s: no frames", shown(job.in).text);
        sf_close(in);
        return 1;
    }
    SoundOut out;
    if (!openSoundOut(&out, job.out, info.channels, info.samplerate, soundKnownFrames(info), why, sizeof why)) {
        warnx("%s: cannot write: %s", shown(job.out).text, why);
        sf_close(in);
        return 1;
    }
    long long rendered = 0;
    if (target.given)
        targets.resize(info.channels);
    for (int c = 0; c < info.channels && target.given; c++)
        targetStart(&targets[c], &q, target.rounding);
    int done = target.given ? renderTarget(in, info.channels, &out, targets.data(), &rendered)
                            : render(in, info.channels, &out, moving ? &job.lines : nullptr, filters.data(), job.level,
                                     &rendered);
    if (!done) {
        if (sf_error(in))
            warnx("%s: %s", shown(job.in).text, sf_strerror(in));
        else
            warnx("%s: cannot write: %s", shown(job.out).text,
                  out.failure ? out.failure : out.sf ? sf_strerror(out.sf) : strerror(errno));
        abandonSoundOut(&out);
        sf_close(in);
        return 1;
    }
    sf_close(in);
    if (rendered == 0) {
        warnx("%s: no frames", shown(job.in).text);
        abandonSoundOut(&out);
        return 1;
    }
    if (!finishSoundOut(&out, why, sizeof why)) {
        warnx("%s: cannot write: %s", shown(job.out).text, why);
        return 1;
    }
    if (target.given) {
        long over = 0, clips = 0;
        for (int c = 0; c < info.channels; c++) {
            over += targets[c].overflows;
            clips += targets[c].inputClips;
        }
        const char *name = kAriths[target.arith].name;
        if (clips)
            warnx("%s: %ld input samples beyond %s's range, clamped", shown(job.in).text, clips, name);
        if (over)
            warnx("%s: %ld outputs %s in %s", shown(job.out).text, over,
                  target.arith == ARITH_Q15 ? "saturated" : "wrapped round", name);
        return 0;
    }
    long clipped = 0, total = (long)rendered * info.channels;
    for (int c = 0; c < info.channels; c++)
        clipped += filters[c].clipped;
    if (clipped)
        warnx("%s: %ld of %ld samples clipped at ±1 (%.1f%%); a lower --level, or a float output, keeps them",
              shown(job.out).text, clipped, total, 100.0 * clipped / total);
    if (declared > rendered)
        warnx("%s: cut short: %lld of the %lld frames its header declares; rendered those", shown(job.in).text,
              rendered, declared);
    if (out.wasRf64)
        warnx("%s: %lld frames of %d channels pass WAV's 4 GiB; written as RF64", shown(job.out).text,
              (long long)info.frames, info.channels);
    return 0;
}
