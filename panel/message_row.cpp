// The message line under the design row, and the viewer's coming and going
// told there: "Start it again" stands beside it while there is no viewer.
// A message about a change (a design applied, a value refused, a copy) goes
// with the next change of the state, which it no longer describes; one
// about the viewer stays until another replaces it.
#include "message_row.h"

#include "panel_colors.h"
#include "panel_layout.h"
#include "section.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

// ---- state ------------------------------------------------------------------


static Fl_Box *message;                 // what the panel has to say
static int messageLasts;                // about the viewer: stays through changes
static Fl_Button *restart;              // shown while there is no viewer
static const char *viewerPath;          // what runs as the viewer, and how
static const char *viewerScale;
static char startNews[PATH_MAX + 64];   // what went wrong with the viewer before the window was built

// ---- the message ------------------------------------------------------------

static void show(const char *text, int bad, int lasts)
{
    message->copy_label(text);
    message->labelcolor(bad ? kAlarmColor : FL_FOREGROUND_COLOR);
    message->redraw();
    messageLasts = lasts;
}

void say(const char *text, int bad)
{
    show(text, bad, 0);
}

void clearMessage(void)
{
    if (!messageLasts && message->label())
        show("", 0, 0);
}

void clearStaleMessage(const StateNews &news)
{
    if (!messageLasts && (news.changed & (CHANGED_SECTION | CHANGED_GAIN)) && message->label())
        show("", 0, 0);
}

// ---- the viewer -------------------------------------------------------------

static void sendState(void)
{
    char line[128];
    int n = formatSectionLine(panelState().section, line, sizeof line);
    if (n > 0 && n < (int)sizeof line)
        linkSend(line, n);
}

void sendLineOf(const StateNews &news)
{
    if (news.changed & CHANGED_SECTION)
        sendState();
}

static void describeEnd(int status, char *buf, size_t size)
{
    if (status == -1)
        snprintf(buf, size, "The viewer has gone.");
    else if (WIFEXITED(status))
        snprintf(buf, size, "The viewer has ended (exit status %d).", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        snprintf(buf, size, "The viewer was ended by signal %d.", WTERMSIG(status));
    else
        snprintf(buf, size, "The viewer has ended.");
}

void showLinkEvent(LinkEvent event, int status)
{
    char text[160] = "";
    switch (event) {
    case LINK_QUIT_SIGNAL:
        return;
    case LINK_VIEWER_ENDED:
        describeEnd(status, text, sizeof text);
        break;
    case LINK_OUTPUT_CLOSED:
        if (status == EPIPE)
            snprintf(text, sizeof text, "Nothing reads the panel's output any more.");
        else
            snprintf(text, sizeof text, "Cannot write to standard output: %s.", strerror(status));
        break;
    }
    // The first line goes out before the window is built; a broken pipe then
    // is told once the window is there.
    if (!message) {
        snprintf(startNews, sizeof startNews, "%s", text);
        return;
    }
    show(text, 1, 1);
    if (event == LINK_VIEWER_ENDED)
        restart->show();
}

void startLink(const char *path, const char *scale)
{
    viewerPath = path;
    viewerScale = scale;
    if (!path)
        linkUseStdout();
    if (!path || linkStartViewer(path, scale, startNews, sizeof startNews))
        sendState();
}

static void restartCb(Fl_Widget *, void *)
{
    char error[PATH_MAX + 64];
    if (!linkStartViewer(viewerPath, viewerScale, error, sizeof error)) {
        show(error, 1, 1);
        restart->show();
        return;
    }
    sendState();
    // A viewer that ended at once has been told of, and the button shown,
    // while the state went out.
    if (!linkViewerRunning())
        return;
    restart->hide();
    say("The viewer is running again.", 0);
}

// ---- the row ----------------------------------------------------------------

void buildMessageRow(void)
{
    message = new Fl_Box(FL_FLAT_BOX, kMessageX, kMessageY, kMessageW, kMessageH, nullptr);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    message->labelsize(12);
    restart = new Fl_Button(kRestartX, kMessageY + (kMessageH - kRowH) / 2, kRestartW, kRowH, "Start it again");
    restart->tooltip("Starts the viewer again in the panel's state (Return or Space when focused)");
    restart->callback(restartCb);
    restart->hide();
}

void showStartNews(void)
{
    if (!startNews[0])
        return;
    show(startNews, 1, 1);
    if (viewerPath)
        restart->show();
}
