#include "gl_platform.h"

// Cocoa offers no descriptor to wait on; the idle wait falls back to a short bound.
int displayEventFd(void)
{
    return -1;
}

int displayHasQueuedEvents(void)
{
    return 0;
}

// The window server's connection is GLUT's own business on macOS: no
// handler to set.
void displayEndOnLostConnection(void)
{
}
