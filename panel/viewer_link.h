// How the panel's lines reach a viewer: Polezo as a child on a pipe, or the
// panel's own standard output with --print. Writes never block: what the
// pipe cannot take yet waits in an outbox (outbox.h), folded into the newest
// line, and goes out when FLTK reports the pipe writable. SIGCHLD, SIGINT,
// SIGTERM and SIGHUP arrive through a self-pipe that FLTK watches too, so
// the panel sleeps in FLTK's wait with no timer when nothing happens. The
// viewer ends with the panel, whatever ends the panel.
//
// All of this runs on the FLTK thread; the signal handlers only write one
// byte to the self-pipe.
#ifndef POLEZO_PANEL_VIEWER_LINK_H
#define POLEZO_PANEL_VIEWER_LINK_H

#include <cstddef>

enum LinkEvent {
    LINK_VIEWER_ENDED,    // the child ended, or its pipe broke; status as waitpid gives it, -1 if unknown
    LINK_OUTPUT_CLOSED,   // --print: standard output takes no more; status is the errno
    LINK_QUIT_SIGNAL,     // SIGINT, SIGTERM or SIGHUP
};
typedef void (*LinkHandler)(LinkEvent event, int status);

// Once, before anything else: the signal dispositions and the self-pipe.
void linkInit(LinkHandler handler);

// The viewer to run: `given` if not null; else the Polezo beside this
// executable; else "Polezo", looked up on PATH when it is run.
void resolveViewer(const char *given, const char *selfPath, char *buf, size_t size);

// Starts the viewer as a child with its stdin on a pipe, passing "-s scale"
// if scale is not null. 0 with a sentence in error if it cannot be run.
int linkStartViewer(const char *path, const char *scale, char *error, size_t size);
void linkUseStdout(void);

// Whether the viewer started last is still there as far as the link knows:
// 0 once its end has been told, which may be during the first send.
int linkViewerRunning(void);

void linkSend(const char *line, int length);

// Sends "Exit", gives the viewer until one deadline to end and makes sure it
// has: nothing is left running when this returns, within about 3.5 s.
void linkClose(void);

#endif
