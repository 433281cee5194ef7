#include "outbox.h"

#include <cstring>

void outboxClear(Outbox *o)
{
    memset(o, 0, sizeof *o);
}

static int copyLine(char *to, const char *line, int length)
{
    if (length > kOutLineMax - 1)
        length = kOutLineMax - 1;
    memcpy(to, line, length);
    return length;
}

void outboxPut(Outbox *o, const char *line, int length)
{
    if (length <= 0)
        return;
    if (o->length == 0 || o->written == 0) {
        // Nothing of the current line has gone yet: the new one takes its place.
        if (o->length > 0)
            o->folded++;
        o->length = copyLine(o->current, line, length);
        o->written = 0;
        return;
    }
    if (o->waitingLength > 0)
        o->folded++;
    o->waitingLength = copyLine(o->waiting, line, length);
}

int outboxPending(const Outbox *o, const char **data)
{
    *data = o->current + o->written;
    return o->length - o->written;
}

void outboxWrote(Outbox *o, int n)
{
    o->written += n;
    if (o->written < o->length)
        return;
    memcpy(o->current, o->waiting, o->waitingLength);
    o->length = o->waitingLength;
    o->written = 0;
    o->waitingLength = 0;
}
