#include "process_exit.h"

#include <cstdio>
#include <unistd.h>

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
    _exit(status);
}
