#include "gl_platform.h"

#include <GL/glx.h>

// freeglut's X connection: the window's context is current on the main thread.
int displayEventFd(void)
{
    Display *dpy = glXGetCurrentDisplay();
    return dpy ? ConnectionNumber(dpy) : -1;
}

int displayHasQueuedEvents(void)
{
    Display *dpy = glXGetCurrentDisplay();
    return dpy ? XPending(dpy) > 0 : 0;
}
