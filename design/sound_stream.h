// The section as a running filter for sound: the arithmetic behind
// polezo-panel's Listen and polezo-design filter, with no device and no file.
//
// y[n] = x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2], in the
// transposed direct form II, in double:
//   y = g x + s1,  s1' = b1 g x + a1 y + s2,  s2' = b2 g x + a2 y
// where g is the level's gain. The state is kept across every change; a
// new target is reached over kRampSeconds, one step a sample, so a drag is
// heard without clicks; the ramp and the fade are times, in samples the
// stream's rate's. a1, a2, b1, b2 move in a straight line, and so does
// the loudness: the peak the ear hears, g times the section's peak gain,
// goes straight from the old section's to the new one's, and g at each
// step is that peak over the peak of the section the step runs. So every
// point between two sections plays at or below the louder of the two
// (under the level rule, exactly at the chosen level), whatever the
// numerator and the level do on their own; and every point between two
// stable sections is stable, since the stable (a1, a2) form a triangle.
// A target that is not stable is never run (unless asked to): the output
// fades to silence over kFadeSeconds on the last stable coefficients. What
// comes after that silence starts afresh: a cleared state on the new
// section, faded in, with nothing of the unstable one in it.
#ifndef POLEZO_DESIGN_SOUND_STREAM_H
#define POLEZO_DESIGN_SOUND_STREAM_H

#include "analysis.h"

const double kRampSeconds = 0.005;  // no zipper noise, still at once to the ear
const double kFadeSeconds = 0.003;  // a click's worth, no more

// The two in whole samples at rate fs, at least one: 220 and 132 at 44100 Hz,
// 40 and 24 at 8000 Hz, 480 and 288 at 96000 Hz.
int rampSamples(double fs);
int fadeSamples(double fs);

// How loud: the section's peak gain set to levelDb dBFS, or its own gain.
struct LevelRule {
    int raw;
    double levelDb;
};

const double kDefaultLevelDb = -12;

// What the running filter moves to.
struct StreamTarget {
    SectionCoefficients c;
    double gain;     // on the input
    int audible;     // 0: fade to silence and keep the last audible coefficients
};

// The gain that puts c's peak at levelDb dBFS; 1 under a raw rule.
double levelGain(SectionCoefficients c, LevelRule level);

// The target for a line: audible when its poles are inside the unit
// circle, or always with runUnstable (a raw render of a line the user
// insists on; the guard then keeps the output finite, and within ±1 unless
// the output is a float file).
StreamTarget streamTarget(Section s, LevelRule level, int runUnstable);

enum { RAMP_A1, RAMP_A2, RAMP_B1, RAMP_B2, RAMP_GAIN, RAMP_COUNT };

struct StreamFilter {
    double s1, s2;               // the transposed form's state
    double now[RAMP_COUNT];      // what this sample runs
    double from[RAMP_COUNT];     // where the current ramp began
    double to[RAMP_COUNT];       // where it ends
    double nowPeak;              // the peak played now: g times the section's peak gain
    double fromPeak, toPeak;     // the same at the ramp's two ends
    int rampStep;                // samples of the ramp done, rampLength when still
    int rampLength;              // the ramp and the fade in samples at the rate
    int fadeLength;
    double fade;                 // 0 silent .. 1 heard
    int audible;                 // the latest target's
    long resets;                 // times a non-finite state was cleared
    int unbounded;               // 1: outputs beyond ±1 kept, for a float file
    long clipped;                // outputs the guard held at ±1
};

// Starts at t with no ramp, heard at once if t is audible, to run at fs
// samples a second.
void streamStart(StreamFilter *f, StreamTarget t, double fs);

// From the next sample on, moves to t.
void streamRetarget(StreamFilter *f, StreamTarget t);

// Filters n samples; out may be in. Every output is finite, and within ±1
// unless f->unbounded (0 from streamStart) asks otherwise; each one held at
// ±1 counts in f->clipped.
void streamProcess(StreamFilter *f, const float *in, float *out, int n);

// Silent because the latest target is not audible and the fade is done.
int streamMuted(const StreamFilter *f);

#endif
