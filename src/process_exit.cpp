#include "process_exit.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <err.h>
#include <unistd.h>

// Set by the reader, read by whichever thread quits.
static std::atomic<int> outputFailed;

void reportOutputFailure(int err)
{
    if (outputFailed.exchange(1) == 0)
        warnx("cannot write to standard output: %s", strerror(err));
}

// No atexit handlers and no static destructors: freeglut's teardown calls the
// close callback, whose own exit would replace this status, and the reader
// may still be blocked in its read while the main thread leaves.
//
// The reader flushes every line it writes, so standard output is normally
// empty here. If the reader holds it, blocked on a full pipe nobody reads,
// waiting for it would hang the quit; it is left alone instead.
void quit(int status)
{
    if (ftrylockfile(stdout) == 0) {
        fflush(stdout);
        funlockfile(stdout);
    }
    _exit(status == 0 && outputFailed.load() ? 1 : status);
}
