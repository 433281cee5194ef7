// One thread reads standard input, one piece of at most 1023 characters at a
// time, and hands what it finds to the main thread; it makes no GL or GLUT
// call. The ring of 64 line slots is the reader's alone: it fills a slot and
// handles it at once, so exactly one line is pending whenever handling starts.
//
// A line longer than a slot arrives in pieces. The first piece decides what
// the whole line is, and the rest of it is only copied out (a "/" line) or
// dropped: text deep inside a long line is never taken for a line of its own.
#include "pipe_reader.h"

#include "handoff.h"
#include "line_protocol.h"
#include "process_exit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <err.h>
#include <pthread.h>

static char **inputString;              // the ring: kRingSlots buffers of kSlotSize
static int inputLength[kRingSlots];     // bytes in each slot; a line may hold NULs
static int outOne;                      // next slot to handle
static int numStrings;                  // lines read but not yet handled
static int notDone = 1;                 // cleared when reading stops
static float lineParams[PARAM_COUNT];   // the parameters as the lines so far set them
static pthread_t string_thread;

static int allocateRing(void)
{
    inputString = (char **)calloc(kRingSlots, sizeof *inputString);
    if (!inputString)
        return 0;
    for (int i = 0; i < kRingSlots; i++) {
        inputString[i] = (char *)malloc(kSlotSize);
        if (!inputString[i])
            return 0;
    }
    return 1;
}

static void releaseRing(void)
{
    for (int i = 0; i < kRingSlots; i++)
        free(inputString[i]);
    free(inputString);
    inputString = NULL;
}

// A full disk or a gone terminal: said once, and the run ends with 1, but
// the window stays and reading goes on. A closed pipe never gets here unless
// SIGPIPE is ignored; then it is such a failure too.
static void flushOrReport(FILE *out)
{
    if (fflush(out) == 0 && !ferror(out))
        return;
    reportOutputFailure(errno);
    clearerr(out);
}

static void passThrough(const char *text, int length, FILE *out)
{
    fwrite(text, 1, length, out);
    flushOrReport(out);
}

static void sayGoodbye(FILE *out)
{
    notDone = 0;
    fputs("Done ZPlaning!!\n", out);
    flushOrReport(out);
    releaseRing();
    handoffExit();
}

int readLines(FILE *in, FILE *out)
{
    if (!allocateRing()) {
        warnx("no memory for the input line buffers ... aborting.");
        quit(1);
    }
    notDone = 1;
    outOne = 0;
    numStrings = 0;
    memset(lineParams, 0, sizeof lineParams);
    int inOne = 0;             // next slot to fill
    int inLongLine = 0;        // the last piece did not end its line
    LineKind longLineKind = LINE_PARAMETERS;

    while (notDone) {
        char *slot = inputString[inOne];
        int length = readLinePiece(in, slot, kSlotSize);
        if (length == 0)
            break;
        int endsLine = slot[length - 1] == '\n';

        if (inLongLine) {
            if (longLineKind == LINE_PASS_THROUGH)
                passThrough(slot, length, out);
            inLongLine = !endsLine;
            continue;
        }
        if (classifyLine(slot) == LINE_EXIT) {
            sayGoodbye(out);
            return 1;
        }
        inputLength[inOne] = length;
        numStrings++;
        inOne = (inOne + 1) % kRingSlots;

        int redraw = 0;
        while (numStrings > 0) {
            const char *line = inputString[outOne];
            longLineKind = classifyLine(line);
            if (longLineKind == LINE_PASS_THROUGH) {
                passThrough(line, inputLength[outOne], out);
            } else {
                parseParameterLine(line, lineParams);
                redraw = 1;  // even when nothing converted
            }
            outOne = (outOne + 1) % kRingSlots;
            numStrings--;
        }
        if (redraw)
            handoffParams(lineParams);
        inLongLine = !endsLine;
    }

    // End of input or a read error: stop for good, leaving the window as it is.
    notDone = 0;
    releaseRing();
    return 0;
}

void *newStringByPipe(void *unused)
{
    (void)unused;
    unshareReaderFiles();
    readLines(stdin, stdout);
    return NULL;
}

int startPipeThread(void)
{
    if (handoffOpen() != 0 || pthread_create(&string_thread, NULL, newStringByPipe, NULL) != 0) {
        fputs("unable to create input pipe thread ... aborting.\n", stderr);
        quit(1);
    }
    // Nobody joins it: the process ends with _exit from either thread.
    pthread_detach(string_thread);
    return 0;
}
