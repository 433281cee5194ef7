// polezo-design filter: a sound file through the section, as Listen plays
// it in polezo-panel (sound_stream.h), one filter a channel.
//
//   polezo-design filter "700 0.99 4500 0.9" in.wav out.flac
//   polezo-design sweep A B --seconds 3 --rate 200 --no-wait |
//       polezo-design filter --lines - --rate 200 in.wav out.wav
//
// The output appears whole or not at all (sound_files.h). The section runs
// on the file's own samples: at a rate other than 44100 Hz its frequencies
// scale with the rate, which is said once on standard error.
#include "command_args.h"
#include "filter_command.h"
#include "line_protocol.h"
#include "sound_files.h"
#include "sound_stream.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const int kChunkFrames = 4096;
static const double kMaxLineRate = 44100;  // a line a sample

// ---- the lines of a moving filter --------------------------------------------

struct LineSource {
    FILE *f;
    Section now;       // as the viewer reads: fields not given keep their values
    double rate;       // lines a second
    double fileRate;   // samples a second
    long count;        // lines taken so far
    int done;          // end of file or "Exit": the last line holds
};

// The next parameter line into src->now; 0 when there is none.
static int nextLine(LineSource *src)
{
    static char *line;
    static size_t size;
    while (!src->done && getline(&line, &size, src->f) >= 0) {
        LineKind kind = classifyLine(line);
        if (kind == LINE_EXIT)
            break;
        if (kind == LINE_PASS_THROUGH)
            continue;
        parseSectionLine(line, &src->now);
        src->count++;
        return 1;
    }
    src->done = 1;
    return 0;
}

// The sample at which line k (from 0) starts.
static long lineStart(const LineSource *src, long k)
{
    return lround(k * src->fileRate / src->rate);
}

// ---- rendering ----------------------------------------------------------------

static int render(SNDFILE *in, int channels, SoundOut *out, LineSource *lines, StreamFilter *filters,
                  LevelRule level)
{
    static float frames[kChunkFrames * kMaxChannels];
    static float channel[kChunkFrames];
    long at = 0;
    for (;;) {
        long want = kChunkFrames;
        if (lines && !lines->done) {
            long due = lineStart(lines, lines->count);
            while (!lines->done && at >= due) {
                if (nextLine(lines))
                    for (int c = 0; c < channels; c++)
                        streamRetarget(&filters[c], streamTarget(lines->now, level, 0));
                due = lineStart(lines, lines->count);
            }
            if (!lines->done && due - at < want)
                want = due - at;
        }
        sf_count_t got = sf_readf_float(in, frames, want);
        if (got <= 0)
            return sf_error(in) == SF_ERR_NO_ERROR;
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

// ---- the command ------------------------------------------------------------

int runFilter(const char *name, int argc, char **argv)
{
    Option options[] = {{"--lines", 1, nullptr, 0}, {"--rate", 1, nullptr, 0}, {"--level", 1, nullptr, 0},
                        {"--raw", 0, nullptr, 0}};
    Option &linesOpt = options[0], &rateOpt = options[1], &levelOpt = options[2], &rawOpt = options[3];
    const char *operands[kMaxPositional];
    int n;
    int status = parseArguments(name, argc, argv, options, 4, operands, &n);
    if (status)
        return status;
    int moving = linesOpt.given;
    if (n != (moving ? 2 : 3))
        return misuse(name, moving ? "IN and OUT are needed after --lines FILE" : "LINE, IN and OUT are needed");
    const char *inPath = operands[moving ? 0 : 1], *outPath = operands[moving ? 1 : 2];
    if (moving != rateOpt.given)
        return misuse(name, moving ? "--lines needs --rate" : "--rate goes with --lines");
    if (levelOpt.given && rawOpt.given)
        return misuse(name, "--level and --raw: one or the other");
    LevelRule level = {rawOpt.given, kDefaultLevelDb};
    if (levelOpt.given) {
        if (!parseNumber(name, "--level", levelOpt.value, &level.levelDb))
            return 2;
        if (level.levelDb > 0)
            return misuse(name, "--level: \"%s\" must be at most 0 dBFS", levelOpt.value);
    }
    LineSource lines = {};
    if (moving) {
        if (!parseNumber(name, "--rate", rateOpt.value, &lines.rate))
            return 2;
        if (!(lines.rate > 0 && lines.rate <= kMaxLineRate))
            return misuse(name, "--rate: \"%s\" must be above 0 and at most %g lines per second", rateOpt.value,
                          kMaxLineRate);
        if (strcmp(linesOpt.value, "-") == 0 && strcmp(inPath, "-") == 0)
            return misuse(name, "--lines and IN cannot both be standard input");
    }

    Section fixed;
    if (!moving) {
        if (!parseLineArgument(name, "LINE", operands[0], 0, &fixed))
            return 2;
        if (!rawOpt.given && !streamTarget(fixed, level, 0).audible) {
            complain("%s: LINE: %s; only --raw renders it", name,
                     stabilityName(sectionStability(sectionCoefficients(fixed))));
            return 1;
        }
    } else {
        lines.f = strcmp(linesOpt.value, "-") == 0 ? stdin : fopen(linesOpt.value, "r");
        if (!lines.f) {
            complain("%s: %s: %s", name, linesOpt.value, strerror(errno));
            return 1;
        }
        if (!nextLine(&lines)) {
            complain("%s: %s: no lines", name, linesOpt.value);
            return 1;
        }
        fixed = lines.now;
    }

    char why[512];
    SF_INFO info;
    SNDFILE *in = openSoundIn(inPath, &info, why, sizeof why);
    if (!in) {
        complain("%s: %s: %s", name, inPath, why);
        return 1;
    }
    lines.fileRate = info.samplerate;
    if (info.samplerate != 44100)
        complain("%s: %s: %d Hz; the section's frequencies scale by %d/44100", name, inPath, info.samplerate,
                 info.samplerate);

    static StreamFilter filters[kMaxChannels];
    StreamTarget start = streamTarget(fixed, level, !moving && rawOpt.given);
    for (int c = 0; c < info.channels; c++)
        streamStart(&filters[c], start);

    SoundOut out;
    if (!openSoundOut(&out, outPath, info.channels, info.samplerate, why, sizeof why)) {
        complain("%s: %s: cannot write: %s", name, outPath, why);
        sf_close(in);
        return 1;
    }
    int ok = render(in, info.channels, &out, moving ? &lines : nullptr, filters, level);
    if (!ok) {
        if (sf_error(in))
            complain("%s: %s: %s", name, inPath, sf_strerror(in));
        else
            complain("%s: %s: cannot write: %s", name, outPath, out.sf ? sf_strerror(out.sf) : strerror(errno));
        abandonSoundOut(&out);
        sf_close(in);
        return 1;
    }
    sf_close(in);
    if (!finishSoundOut(&out, why, sizeof why)) {
        complain("%s: %s: cannot write: %s", name, outPath, why);
        return 1;
    }
    return 0;
}
