// The standard-input reader: a thread of its own, so the window stays live
// while the read blocks.
#ifndef POLEZO_PIPE_READER_H
#define POLEZO_PIPE_READER_H

#include "line_protocol.h"

#include <cstdio>

const int kRingSlots = 64;
const int kSlotSize = kLinePieceSize;

// Starts the reader thread, or says so on standard error and ends with status 1.
int startPipeThread(void);

// The thread body: readLines on the standard streams.
void *newStringByPipe(void *unused);

// Called first on the reader thread: a descriptor table of its own, where the
// platform makes reads cheaper for it.
void unshareReaderFiles(void);

// Reads and handles lines from in until "Exit" (returns 1, having written the
// farewell to out and handed the end to the main thread) or the end of input
// (returns 0). Parameter sets go to the main thread through handoff.h.
int readLines(FILE *in, FILE *out);

#endif
