#include "sound_source.h"

#include "constants.h"
#include "table.h"

#include <cstring>

struct SourceInfo {
    SourceKind id;
    const char *name;
};

static constexpr SourceInfo kSources[] = {
    {SOURCE_NOISE, "noise"}, {SOURCE_PINK, "pink"}, {SOURCE_SAW, "saw"}, {SOURCE_IMPULSE, "impulse"},
    {SOURCE_FILE, "file"},
};
static_assert(isTableOf<SOURCE_KIND_COUNT>(kSources), "kSources: one row a SourceKind, in order");

int sourceKindNamed(const char *word)
{
    // "file" is no word for a source: a file is named by its path.
    SourceKind k;
    return idNamed(kSources, word, &k, SOURCE_FILE) ? k : -1;
}

const char *sourceKindName(int kind)
{
    return nameOf(kSources, kind, "?");
}

void sourceStart(SoundSource *s, int kind, double pitchHz)
{
    const float *loop = s->loop;
    long length = s->loopLength;
    memset(s, 0, sizeof *s);
    s->kind = kind;
    s->pitchHz = pitchHz;
    s->loop = loop;
    s->loopLength = length;
    s->noise = 0x9e3779b9u;
}

void sourceSetLoop(SoundSource *s, const float *samples, long length)
{
    s->loop = samples;
    s->loopLength = length;
    s->loopAt = 0;
}

static double white(SoundSource *s)
{
    uint32_t x = s->noise;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s->noise = x;
    return (double)x / 2147483648.0 - 1;
}

// Paul Kellet's refined filter: within 0.05 dB of -3 dB an octave above
// 10 Hz at 44100 Hz. Its gain is near 9; the scale keeps it mostly in ±1.
static double pink(SoundSource *s)
{
    double w = white(s), *b = s->pink;
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    double p = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
    return p * 0.11;
}

// The step of a saw smoothed over one sample each side, so a 110 Hz saw
// does not fold its harmonics back as a whistle.
static double polyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// The phase step a sample; pitches past 22050 Hz play at 22050 Hz.
static double phaseStep(const SoundSource *s)
{
    double p = s->pitchHz / kSampleRate;
    if (!(p > 0))
        return 0;
    return p < 0.5 ? p : 0.5;
}

void sourceFill(SoundSource *s, float *out, int n)
{
    double dt = phaseStep(s);
    for (int i = 0; i < n; i++) {
        double v = 0;
        switch (s->kind) {
        case SOURCE_NOISE:
            v = white(s);
            break;
        case SOURCE_PINK:
            v = pink(s);
            if (v > 1)
                v = 1;
            else if (v < -1)
                v = -1;
            break;
        case SOURCE_SAW:
            v = dt > 0 ? 2 * s->phase - 1 - polyBlep(s->phase, dt) : 0;
            s->phase += dt;
            if (s->phase >= 1)
                s->phase -= 1;
            break;
        case SOURCE_IMPULSE:
            v = dt > 0 && s->phase < dt ? 1 : 0;
            s->phase += dt;
            if (s->phase >= 1)
                s->phase -= 1;
            break;
        case SOURCE_FILE:
            if (s->loopLength > 0) {
                v = s->loop[s->loopAt];
                if (++s->loopAt >= s->loopLength)
                    s->loopAt = 0;
            }
            break;
        }
        out[i] = (float)v;
    }
}
