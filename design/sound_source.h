// What Listen plays into the filter: noise, a pitched wave or a looped
// sound, as samples within ±1 at the rate the source is started at, the
// same sound in time at every rate. No device, no file: a sound file
// arrives here already read, mixed to mono and brought to the rate.
#ifndef POLEZO_DESIGN_SOUND_SOURCE_H
#define POLEZO_DESIGN_SOUND_SOURCE_H

#include <cstdint>

enum SourceKind {
    SOURCE_NOISE,    // white, uniform in ±1
    SOURCE_PINK,     // -3 dB an octave
    SOURCE_SAW,      // band-limited at the edges (PolyBLEP)
    SOURCE_IMPULSE,  // one sample of 1 a period
    SOURCE_SINE,     // a sine at the pitch, of amplitude 1
    SOURCE_SWEEP,    // a sine gliding up from 20 Hz to fs/2 in kSweepSeconds, log in frequency, and again
    SOURCE_FILE,     // a mono buffer, looped
    SOURCE_KIND_COUNT
};

const double kDefaultPitchHz = 110;
// The sweep: slow enough to hear each band of a filter go by.
const double kSweepLowHz = 20;
const double kSweepSeconds = 20;

// "noise", "pink", "saw", "impulse", "sine", "sweep"; -1 for any other word
// (a file name).
int sourceKindNamed(const char *word);
const char *sourceKindName(int kind);

struct SoundSource {
    int kind;
    double pitchHz;
    double fs;              // samples a second
    const float *loop;      // SOURCE_FILE: borrowed, never freed here
    long loopLength;
    long loopAt;
    double phase;           // 0..1 of a period
    double sweepHz;         // the sweep's frequency now
    double sweepStep;       // and its factor a sample
    long sweepAt, sweepLength;  // samples into the sweep, and in all of it
    uint32_t noise;         // xorshift state, never 0
    double pink[7];         // the pink filter's state
    double pinkPole[5];     // its five low branches' poles and gains at fs
    double pinkGain[5];
    double pinkScale;
};

void sourceStart(SoundSource *s, int kind, double pitchHz, double fs);
// The loop a SOURCE_FILE plays, from its start.
void sourceSetLoop(SoundSource *s, const float *samples, long length);
void sourceFill(SoundSource *s, float *out, int n);

#endif
