#include "listen_handoff.h"

#include "cascade_response.h"

#include <cmath>
#include <cstring>

void handoffInit(ListenHandoff *h, const ListenSettings &first)
{
    h->front = 0;
    h->back = 2;
    h->slot[0] = first;
    h->slot[1] = first;
    h->middle.store(1 | kHandoffFresh, std::memory_order_release);
}

// acq_rel on both sides: the writer's slot contents happen before the
// reader's use, and the reader is done with a slot before the writer
// gets it back.
void handoffPublish(ListenHandoff *h, const ListenSettings &s)
{
    h->slot[h->back] = s;
    h->back = (int)(h->middle.exchange((unsigned)h->back | kHandoffFresh, std::memory_order_acq_rel) & 3);
}

const ListenSettings *handoffTake(ListenHandoff *h, int *changed)
{
    *changed = 0;
    if (h->middle.load(std::memory_order_relaxed) & kHandoffFresh) {
        h->front = (int)(h->middle.exchange((unsigned)h->front, std::memory_order_acq_rel) & 3);
        *changed = 1;
    }
    return &h->slot[h->front];
}

// The running filter's form: y = g x + b1 x1 + b2 x2 + a1 y1 + a2 y2 with
// the numerator monic, g = b0.
static StreamTarget sectionTarget(const CascadeSection &k, double gain)
{
    StreamTarget t;
    t.c.a1 = (float)-k.a[1];
    t.c.a2 = (float)-k.a[2];
    t.c.b1 = k.b[0] != 0 ? (float)(k.b[1] / k.b[0]) : 0;
    t.c.b2 = k.b[0] != 0 ? (float)(k.b[2] / k.b[0]) : 0;
    t.gain = gain;
    t.audible = 1;
    return t;
}

void listenCascade(const Cascade &c, LevelRule level, ListenSettings *s)
{
    // The chain's monic sections: the level's gain makes up for the rest.
    Cascade monic = c;
    monic.gain = 1;
    double own = c.gain;
    for (int i = 0; i < c.count; i++) {
        double b0 = c.sections[i].b[0];
        own *= b0;
        if (b0 != 0)
            for (double &b : monic.sections[i].b)
                b /= b0;
    }
    double gain = own;
    if (!level.raw) {
        double peakDb = cascadePartPeak(monic, 0, monic.count, 0).db;
        gain = std::isfinite(peakDb) ? pow(10.0, (level.levelDb - peakDb) / 20) : 0;
    }
    int audible = cascadeStable(c);
    for (int i = 0; i < c.count; i++) {
        StreamTarget t = sectionTarget(monic.sections[i], i == 0 ? gain : 1);
        t.audible = audible;
        if (i == 0)
            s->target = t;
        else
            s->rest[i - 1] = t;
    }
    s->more = c.count - 1;
}

static StreamTarget passThrough(double gain)
{
    StreamTarget t = {{0, 0, 0, 0}, gain, 1};
    return t;
}

void listenDry(LevelRule level, ListenSettings *s)
{
    s->target = passThrough(level.raw ? 1 : pow(10.0, level.levelDb / 20));
    s->more = 0;
}

// The sections given after the first; those no longer given pass the sound
// through, reached by the same ramp, so that a section taken away is not a
// click. Only the last of them keeps the output within ±1.
static void setRest(ListenPlayer *p, const ListenSettings &s, int starting)
{
    int n = s.more > p->restRunning ? s.more : p->restRunning;
    for (int i = 0; i < n; i++) {
        StreamTarget t = i < s.more ? s.rest[i] : passThrough(1);
        if (i >= p->restRunning || starting) {
            streamStart(&p->rest[i], starting ? t : passThrough(1), s.fs);
            if (!starting)
                streamRetarget(&p->rest[i], t);
        } else if (memcmp(&t, &p->restTo[i], sizeof t) != 0) {
            // A drag moves one section: the others are not ramped again.
            streamRetarget(&p->rest[i], t);
        }
        p->restTo[i] = t;
    }
    p->restRunning = n;
    p->filter.unbounded = n > 0;
    for (int i = 0; i < n; i++)
        p->rest[i].unbounded = i + 1 < n;
}

// The target's arithmetic starts at rest when it begins to play and when
// its sections change in number; a new coefficient keeps the state, as a
// target given new coefficients would.
static void applyTarget(ListenPlayer *p, const ListenSettings &s)
{
    if (!s.playTarget) {
        p->targetPlaying = 0;
        return;
    }
    int fresh = !p->targetPlaying || p->targetNow.stages != s.quantized.stages ||
                p->targetNow.arith != s.quantized.arith || p->targetNow.postShift != s.quantized.postShift;
    p->targetNow = s.quantized;
    if (fresh) {
        targetStart(&p->target, &p->targetNow, s.rounding);
        p->targetFade = 0;
    }
    p->target.rounding = s.rounding;
    p->targetPlaying = 1;
}

void playerStart(ListenPlayer *p, const ListenSettings &s)
{
    p->source = {};
    sourceStart(&p->source, s.source, s.pitchHz, s.fs);
    sourceSetLoop(&p->source, s.loop, s.loopLength);
    p->loopSerial = s.loopSerial;
    streamStart(&p->filter, s.target, s.fs);
    p->filter.fade = 0;
    p->restRunning = 0;
    setRest(p, s, 1);
    p->targetPlaying = 0;
    applyTarget(p, s);
    p->clipped.store(0, std::memory_order_relaxed);
    p->silent.store(!s.target.audible, std::memory_order_relaxed);
}

static void apply(ListenPlayer *p, const ListenSettings &s)
{
    if (s.source != p->source.kind)
        sourceStart(&p->source, s.source, s.pitchHz, p->source.fs);
    p->source.pitchHz = s.pitchHz;
    if (s.loopSerial != p->loopSerial) {
        sourceSetLoop(&p->source, s.loop, s.loopLength);
        p->loopSerial = s.loopSerial;
    }
    streamRetarget(&p->filter, s.target);
    setRest(p, s, 0);
    applyTarget(p, s);
}

// The source through the target's arithmetic, faded in and out as the
// filter is (its fade's length), every output finite and within ±1.
static void renderTarget(ListenPlayer *p, int audible, float *out, int n)
{
    const int kChunk = 256;
    double buf[kChunk];
    double step = 1.0 / p->filter.fadeLength;
    for (int at = 0; at < n; at += kChunk) {
        int m = n - at < kChunk ? n - at : kChunk;
        for (int i = 0; i < m; i++)
            buf[i] = out[at + i];
        if (p->targetNow.stages > 0)
            targetProcess(&p->target, buf, buf, m);
        else
            for (int i = 0; i < m; i++)
                buf[i] = 0;
        for (int i = 0; i < m; i++) {
            p->targetFade += audible ? step : -step;
            p->targetFade = p->targetFade < 0 ? 0 : p->targetFade > 1 ? 1 : p->targetFade;
            double v = buf[i] * p->targetFade;
            out[at + i] = (float)(v != v ? 0 : v > 1 ? 1 : v < -1 ? -1 : v);
        }
    }
}

void playerRender(ListenPlayer *p, ListenHandoff *h, float *out, int n)
{
    int changed;
    const ListenSettings *s = handoffTake(h, &changed);
    if (changed)
        apply(p, *s);
    sourceFill(&p->source, out, n);
    if (p->targetPlaying) {
        renderTarget(p, s->target.audible, out, n);
        p->silent.store(p->targetFade == 0, std::memory_order_release);
        return;
    }
    streamProcess(&p->filter, out, out, n);
    for (int i = 0; i < p->restRunning; i++)
        streamProcess(&p->rest[i], out, out, n);
    long clipped = p->filter.clipped;
    for (int i = 0; i < p->restRunning; i++)
        clipped += p->rest[i].clipped;
    p->clipped.store(clipped, std::memory_order_relaxed);
    p->silent.store(streamMuted(&p->filter), std::memory_order_release);
}
