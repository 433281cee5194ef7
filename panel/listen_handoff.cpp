#include "listen_handoff.h"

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

void playerStart(ListenPlayer *p, const ListenSettings &s)
{
    p->source = {};
    sourceStart(&p->source, s.source, s.pitchHz, s.fs);
    sourceSetLoop(&p->source, s.loop, s.loopLength);
    p->loopSerial = s.loopSerial;
    streamStart(&p->filter, s.target, s.fs);
    p->filter.fade = 0;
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
}

void playerRender(ListenPlayer *p, ListenHandoff *h, float *out, int n)
{
    int changed;
    const ListenSettings *s = handoffTake(h, &changed);
    if (changed)
        apply(p, *s);
    sourceFill(&p->source, out, n);
    streamProcess(&p->filter, out, out, n);
    p->clipped.store(p->filter.clipped, std::memory_order_relaxed);
    p->silent.store(streamMuted(&p->filter), std::memory_order_release);
}
