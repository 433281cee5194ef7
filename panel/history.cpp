#include "history.h"

#include <cstring>

static int same(const PanelState &a, const PanelState &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

void historyStart(History *h, PanelState start)
{
    h->states[0] = start;
    h->count = 1;
    h->at = 0;
    h->open = 0;
    h->lastKept = 0;
}

void historyRecord(History *h, PanelState s, int folds)
{
    if (folds && h->open && h->at > 0) {
        if (same(s, h->states[h->at - 1])) {
            // Back where the step began: no step, and the next change of the
            // same drag begins one again rather than folding into the one
            // before.
            h->count = h->at;
            h->at--;
            h->open = 0;
            return;
        }
        h->states[h->at] = s;
        return;
    }
    if (same(s, h->states[h->at]))
        return;
    // The redo branch goes with any change.
    h->count = h->at + 1;
    if (h->count == kHistorySteps + 1) {
        memmove(&h->states[0], &h->states[1], sizeof h->states[0] * kHistorySteps);
        h->count--;
        h->at--;
    }
    h->states[h->count++] = s;
    h->at++;
    h->open = 1;
}

void historyRecordChange(History *h, PanelState s, const Change &c)
{
    historyRecord(h, s, h->lastKept && foldsInto(h->last, c));
    h->last = c;
    h->lastKept = 1;
}

int historyCanUndo(const History *h)
{
    return h->at > 0;
}

int historyCanRedo(const History *h)
{
    return h->at < h->count - 1;
}

PanelState historyUndo(History *h)
{
    if (historyCanUndo(h))
        h->at--;
    h->open = 0;
    h->lastKept = 0;
    return h->states[h->at];
}

PanelState historyRedo(History *h)
{
    if (historyCanRedo(h))
        h->at++;
    h->open = 0;
    h->lastKept = 0;
    return h->states[h->at];
}

PanelState historyNow(const History *h)
{
    return h->states[h->at];
}
