#include "handoff.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

static pthread_mutex_t handoffLock = PTHREAD_MUTEX_INITIALIZER;
static float pendingParams[PARAM_COUNT];  // under handoffLock: newest set from the reader
static int pendingWhat;                   // under handoffLock: HANDOFF_* bits not yet taken
static int wakePipe[2] = {-1, -1};        // the reader writes a byte when pendingWhat leaves 0,
                                          // and for "Exit" always

int handoffOpen(void)
{
    if (pipe(wakePipe) != 0)
        return -1;
    fcntl(wakePipe[0], F_SETFL, fcntl(wakePipe[0], F_GETFL) | O_NONBLOCK);
    return 0;
}

static void publish(int what, const float *values)
{
    pthread_mutex_lock(&handoffLock);
    int wasIdle = pendingWhat == 0;
    if (values)
        memcpy(pendingParams, values, sizeof pendingParams);
    pendingWhat |= what;
    pthread_mutex_unlock(&handoffLock);

    // One byte per batch keeps the pipe from ever filling while the main
    // thread is busy drawing. "Exit" comes once, and must wake a main thread
    // that has left a set waiting for its frame.
    if (wasIdle || (what & HANDOFF_EXIT)) {
        char wake = 1;
        while (write(wakePipe[1], &wake, 1) < 0 && errno == EINTR) {
        }
    }
}

void handoffParams(const float values[PARAM_COUNT])
{
    publish(HANDOFF_REDRAW, values);
}

void handoffExit(void)
{
    publish(HANDOFF_EXIT, NULL);
}

int handoffWakeFd(void)
{
    return wakePipe[0];
}

// Drain first: a byte written after this belongs to a set not yet taken
// and wakes the next wait, so no set is ever left behind.
static void drainWake(void)
{
    char drain[64];
    while (read(wakePipe[0], drain, sizeof drain) > 0) {
    }
}

int handoffTake(float values[PARAM_COUNT])
{
    drainWake();

    pthread_mutex_lock(&handoffLock);
    int what = pendingWhat;
    if (what & HANDOFF_REDRAW)
        memcpy(values, pendingParams, sizeof pendingParams);
    pendingWhat = 0;
    pthread_mutex_unlock(&handoffLock);
    return what;
}

int handoffPeek(void)
{
    drainWake();
    pthread_mutex_lock(&handoffLock);
    int what = pendingWhat;
    pthread_mutex_unlock(&handoffLock);
    return what;
}
