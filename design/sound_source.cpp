#include "sound_source.h"

#include "constants.h"
#include "table.h"

#include <cmath>
#include <cstring>

struct SourceInfo {
    SourceKind id;
    const char *name;
};

static constexpr SourceInfo kSources[] = {
    {SOURCE_NOISE, "noise"}, {SOURCE_PINK, "pink"}, {SOURCE_SAW, "saw"}, {SOURCE_IMPULSE, "impulse"},
    {SOURCE_SINE, "sine"},   {SOURCE_SWEEP, "sweep"}, {SOURCE_FILE, "file"},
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

// Paul Kellet's refined pink filter, at 44100 Hz: a sum of one-pole
// branches and a shelf near the top of the band.
static const double kPinkPole[5] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000};
static const double kPinkGain[5] = {0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522};

// At another rate each branch keeps its corner in Hz (the pole to the power
// 44100 / fs) and its gain at 0 Hz, so the slope is the same in Hz; white
// noise at fs spreads its power over fs / 2, so the whole is scaled to keep
// the pink's power from 10 Hz to the top of the band as it is at 44100 Hz.
static void pinkAtRate(SoundSource *s)
{
    double k = kSampleRate / s->fs;
    for (int i = 0; i < 5; i++) {
        s->pinkPole[i] = s->fs == kSampleRate ? kPinkPole[i] : pow(kPinkPole[i], k);
        s->pinkGain[i] = s->fs == kSampleRate ? kPinkGain[i] : kPinkGain[i] * (1 - s->pinkPole[i]) / (1 - kPinkPole[i]);
    }
    double top = s->fs / 2 > 20 ? s->fs / 2 : 20;
    s->pinkScale = s->fs == kSampleRate ? 0.11 : 0.11 * sqrt(s->fs / kSampleRate * log(kNyquistHz / 10) / log(top / 10));
}

void sourceStart(SoundSource *s, int kind, double pitchHz, double fs)
{
    const float *loop = s->loop;
    long length = s->loopLength;
    memset(s, 0, sizeof *s);
    s->kind = kind;
    s->pitchHz = pitchHz;
    s->fs = fs;
    pinkAtRate(s);
    // One factor a sample takes the sweep from its bottom to the top of the
    // band in kSweepSeconds.
    double top = fs / 2 > kSweepLowHz ? fs / 2 : kSweepLowHz;
    s->sweepLength = (long)(kSweepSeconds * fs);
    if (s->sweepLength < 1)
        s->sweepLength = 1;
    s->sweepHz = kSweepLowHz;
    s->sweepStep = pow(top / kSweepLowHz, 1.0 / s->sweepLength);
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

// Within 0.05 dB of -3 dB an octave above 10 Hz at 44100 Hz. Its gain is
// near 9; the scale keeps it mostly in ±1.
static double pink(SoundSource *s)
{
    double w = white(s), *b = s->pink;
    for (int i = 0; i < 5; i++)
        b[i] = s->pinkPole[i] * b[i] + w * s->pinkGain[i];
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    double p = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
    return p * s->pinkScale;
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

// The phase step a sample; pitches past fs / 2 play at fs / 2.
static double phaseStep(const SoundSource *s)
{
    double p = s->pitchHz / s->fs;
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
        case SOURCE_SINE:
            v = sin(2 * M_PI * s->phase);
            s->phase += dt;
            if (s->phase >= 1)
                s->phase -= 1;
            break;
        case SOURCE_SWEEP:
            v = sin(2 * M_PI * s->phase);
            s->phase += s->sweepHz / s->fs;
            if (s->phase >= 1)
                s->phase -= floor(s->phase);
            s->sweepHz *= s->sweepStep;
            if (++s->sweepAt >= s->sweepLength) {
                s->sweepAt = 0;
                s->sweepHz = kSweepLowHz;
            }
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
