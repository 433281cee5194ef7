// What the panel tells the audio callback, and the one way it gets there.
//
// The FLTK thread owns ListenSettings and publishes a whole copy after every
// change; the callback takes the newest copy at the start of each buffer.
// A triple buffer on one atomic index (a 16-byte atomic is not lock-free on
// every machine): the writer fills its own slot and swaps it into the
// middle, the reader swaps the middle for its own when the middle is fresh.
// Neither side waits, locks or allocates, and a torn copy cannot be seen.
#ifndef POLEZO_PANEL_LISTEN_HANDOFF_H
#define POLEZO_PANEL_LISTEN_HANDOFF_H

#include "cascade.h"
#include "sound_source.h"
#include "sound_stream.h"
#include "emulate.h"

#include <atomic>

struct ListenSettings {
    StreamTarget target;    // the section, the level's gain, audible or not; a cascade's first
    int source;             // SourceKind
    double pitchHz;         // the saw's and the impulse train's
    const float *loop;      // SOURCE_FILE's samples, owned by the FLTK thread
    long loopLength;
    unsigned loopSerial;    // a new number for each loop read: an address can come back for another
    double fs;              // the device's rate; a new rate is a new device
    // Last, so that a settings' braces name the one section and leave these 0.
    int more;               // a cascade's sections after the first, run in order after it
    StreamTarget rest[kCascadeMaxSections - 1];
    // The target's arithmetic in place of the ideal filter (Listen's A/B):
    // the same sections, each with its gain in its b, as the target holds
    // them; heard while target.audible, with no ramp, as the target would.
    int playTarget;
    Quantized quantized;    // .stages 0: nothing the target holds, silence
    Rounding rounding;
};

struct ListenHandoff {
    ListenSettings slot[3];
    std::atomic<unsigned> middle;  // a slot index, with kHandoffFresh while unread
    int back;                      // the writer's slot: FLTK thread only
    int front;                     // the reader's slot: audio thread only
};

const unsigned kHandoffFresh = 4;

// Before the reader exists; the reader's first take sees first.
void handoffInit(ListenHandoff *h, const ListenSettings &first);
// FLTK thread.
void handoffPublish(ListenHandoff *h, const ListenSettings &s);
// Audio thread: the newest settings; *changed says whether they are new
// since the last take.
const ListenSettings *handoffTake(ListenHandoff *h, int *changed);

// What the audio callback runs: the source into the filter. Audio thread
// only, once started.
struct ListenPlayer {
    SoundSource source;
    StreamFilter filter;
    StreamFilter rest[kCascadeMaxSections - 1];  // a cascade's further sections
    StreamTarget restTo[kCascadeMaxSections - 1];  // what each was last given: one not changed keeps still
    int restRunning;        // of them running: those no longer given pass the sound through
    unsigned loopSerial;    // the loop the source plays
    TargetFilter target;    // the target's arithmetic, while it plays
    Quantized targetNow;    // what it runs
    int targetPlaying;
    double targetFade;      // 0 silent .. 1 heard, as the filter's fade
    // Written by the callback after each buffer, read by the FLTK thread.
    std::atomic<long> clipped;  // samples the guard has held at ±1 so far
    std::atomic<int> silent;    // the last buffer ended faded out
};

// A cascade as Listen plays it, into s's target and rest: each section's
// coefficients as the running filter takes them (its own b0 kept apart),
// and the level's gain in front, which puts the whole chain's peak at the
// level (under a raw rule, the chain's own gains). Audible when every
// section is stable.
void listenCascade(const Cascade &c, LevelRule level, ListenSettings *s);
// Dry: the source at the level, with no filter; reached with the same ramp.
void listenDry(LevelRule level, ListenSettings *s);

// Before the device runs, from the settings the first take will see. The
// sound fades in from silence over the fade's time, as a device that starts
// at full level would click.
void playerStart(ListenPlayer *p, const ListenSettings &s);
// The callback's whole job: the newest settings, then n samples.
void playerRender(ListenPlayer *p, ListenHandoff *h, float *out, int n);

#endif
