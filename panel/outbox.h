// The lines on their way to the viewer, as plain data. A line once begun is
// finished before anything else is written, so the viewer never reads half
// of one; every line put after it replaces the one still waiting, so a busy
// viewer gets the newest state next and never falls behind.
#ifndef POLEZO_PANEL_OUTBOX_H
#define POLEZO_PANEL_OUTBOX_H

const int kOutLineMax = 128;  // a parameter line is under 70 characters

struct Outbox {
    char current[kOutLineMax];  // the line being written
    int length;                 // its length, 0 when nothing is on its way
    int written;                // how much of it has gone
    char waiting[kOutLineMax];  // the newest line after it
    int waitingLength;          // 0 when none
    long folded;                // lines replaced before a byte of them went
};

void outboxClear(Outbox *o);
// Lines longer than kOutLineMax - 1 are cut there.
void outboxPut(Outbox *o, const char *line, int length);
// What to write next; 0 when everything has gone.
int outboxPending(const Outbox *o, const char **data);
// n bytes of what outboxPending gave were written.
void outboxWrote(Outbox *o, int n);

#endif
