#include "history.h"

#include <cstring>

static int same(const PanelSnapshot &a, const PanelSnapshot &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

void historyStart(History *h, PanelSnapshot start)
{
    h->states[0] = start;
    h->count = 1;
    h->at = 0;
    h->gesture = 0;
}

void historyRecord(History *h, PanelSnapshot s, long gesture)
{
    // The redo branch goes with any change.
    int folds = gesture != 0 && gesture == h->gesture && h->at > 0 && h->at == h->count - 1;
    if (folds) {
        if (same(s, h->states[h->at - 1])) {
            // Back where the gesture began: no step, but a later motion of
            // the same gesture starts one again.
            h->count = h->at;
            h->at--;
            h->gesture = 0;
            return;
        }
        h->states[h->at] = s;
        return;
    }
    if (same(s, h->states[h->at]))
        return;
    h->count = h->at + 1;
    if (h->count == kHistorySteps + 1) {
        memmove(&h->states[0], &h->states[1], sizeof h->states[0] * kHistorySteps);
        h->count--;
        h->at--;
    }
    h->states[h->count++] = s;
    h->at++;
    h->gesture = gesture;
}

int historyCanUndo(const History *h)
{
    return h->at > 0;
}

int historyCanRedo(const History *h)
{
    return h->at < h->count - 1;
}

PanelSnapshot historyUndo(History *h)
{
    if (historyCanUndo(h))
        h->at--;
    h->gesture = 0;
    return h->states[h->at];
}

PanelSnapshot historyRedo(History *h)
{
    if (historyCanRedo(h))
        h->at++;
    h->gesture = 0;
    return h->states[h->at];
}

PanelSnapshot historyNow(const History *h)
{
    return h->states[h->at];
}
