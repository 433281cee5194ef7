#include "process_exit.h"

#include <cstdio>
#include <unistd.h>

// No atexit handlers and no static destructors: freeglut's teardown calls the
// close callback, whose own exit would replace this status, and the reader
// may still be blocked in its read while the main thread leaves. Only the
// standard streams need flushing.
void quit(int status)
{
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}
