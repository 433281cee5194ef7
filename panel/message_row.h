// The message line under the design row and "Start it again" beside it, and
// the lines to the viewer. FLTK thread only.
#ifndef POLEZO_PANEL_MESSAGE_ROW_H
#define POLEZO_PANEL_MESSAGE_ROW_H

#include "panel_state.h"
#include "viewer_link.h"

void buildMessageRow(void);

// A sentence in the message line, red when bad, until the state changes:
// the panel state's teller (panelTellTo), registered in main.
void say(const char *text, int bad);
// Takes it away, unless it is about the viewer.
void clearMessage(void);
// A listener of the panel state: a message about a change goes with the next.
void clearStaleMessage(const StateNews &news);

// The viewer, or with path null standard output, after linkInit: started
// before the window is built and sent the state; what went wrong then is
// told once it is (showStartNews).
void startLink(const char *path, const char *scale);
void showStartNews(void);
// A listener of the panel state: the line to the viewer.
void sendLineOf(const StateNews &news);
// What the link reported to main, told in the message line: the viewer's
// end, with "Start it again", or the output closed.
void showLinkEvent(LinkEvent event, int status);

#endif
