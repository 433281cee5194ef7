#include "gl_platform.h"

#include "process_exit.h"

#include <GL/glx.h>
#include <err.h>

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

// Xlib's own handler calls exit(1), and freeglut's exit handler then runs
// the close callback on the way out; this one says it in Polezo's words and
// leaves at once.
static int endOnLostConnection(Display *dpy)
{
    warnx("lost the connection to the display %s", DisplayString(dpy));
    quit(1);
}

void displayEndOnLostConnection(void)
{
    XSetIOErrorHandler(endOnLostConnection);
}
