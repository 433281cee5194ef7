// The one place in the code where Linux and macOS differ: which GL and GLUT
// headers to use. The build file picks the matching display_*.cpp and
// reader_platform_*.cpp.
#ifndef POLEZO_GL_PLATFORM_H
#define POLEZO_GL_PLATFORM_H

#if defined(__APPLE__)
#define GL_SILENCE_DEPRECATION
#include <GLUT/glut.h>
#else
#include <GL/freeglut.h>
#endif

// The window system's connection, for the main thread to sleep on; -1 where
// there is none to wait on.
int displayEventFd(void);

// Sends what the window system still has buffered (a software swap ends in
// such a request) and tells whether events already wait in its queue, where
// a poll on the connection cannot see them.
int displayHasQueuedEvents(void);

// After glutInit: losing the window system's connection ends the process
// with status 1 and one line on standard error.
void displayEndOnLostConnection(void);

#endif
