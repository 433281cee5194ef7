// The one place where Linux and macOS differ: which GL/GLUT headers to use,
// and how the main thread can sleep until the window system has something
// for it.
#ifndef POLEZO_GL_PLATFORM_H
#define POLEZO_GL_PLATFORM_H

#if defined(__APPLE__)
#define GL_SILENCE_DEPRECATION
#include <GLUT/glut.h>

// Cocoa gives no descriptor to wait on; the idle wait falls back to a short bound.
static inline int displayEventFd(void) { return -1; }
static inline int displayHasQueuedEvents(void) { return 0; }

#else
#include <GL/freeglut.h>
#include <GL/glx.h>

// freeglut's X connection; the window's context is current on the main thread.
static inline int displayEventFd(void)
{
    Display *dpy = glXGetCurrentDisplay();
    return dpy ? ConnectionNumber(dpy) : -1;
}

// Flushes requests still buffered in Xlib (a software swap ends in one) and
// tells whether events already sit in Xlib's queue, where poll cannot see them.
static inline int displayHasQueuedEvents(void)
{
    Display *dpy = glXGetCurrentDisplay();
    return dpy ? XPending(dpy) > 0 : 0;
}
#endif

#endif
