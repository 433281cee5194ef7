// Polezo: a live view of one two-pole, two-zero filter section at 44100 Hz.
//
// Another program (or a person) writes lines on standard input:
//     pole-Hz pole-radius zero-Hz zero-radius   set the filter and redraw
//     /anything                                 copied to standard output
//     Exit                                      "Done ZPlaning!!" and leave
// The window shows the impulse response on the left and the z-plane on the
// right. Escape or the close button also leave; other keys redraw.
//
// Two threads. The reader (pipe_reader.cpp) blocks on standard input, parses
// each line and hands whole parameter sets over through handoff.h. The main
// thread runs GLUT and owns everything the picture reads: IdleStub sleeps
// until the reader or the window system wakes it, copies the newest set into
// params and posts a redisplay; display then draws it all (plot.cpp) from
// params alone. The reader never calls GL or GLUT. While lines come faster
// than a screen shows pictures, IdleStub draws at most one set a frame
// (frame_pacing.h), always the newest.
//
// Start reading at main() at the bottom.
#include "command_line.h"
#include "frame_pacing.h"
#include "gl_platform.h"
#include "handoff.h"
#include "pipe_reader.h"
#include "plot.h"
#include "process_exit.h"
#include "viewer_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <err.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

static const int kEscape = 27;

// For a person at a terminal, who would otherwise face a silent window.
static const char kTerminalHint[] =
    "Polezo: type four numbers a line (pole Hz, pole radius, zero Hz, zero radius), "
    "\"/\" lines to copy to standard output, or Exit\n";

// Without a descriptor for the window system, wake this often to let it run.
static const int kFallbackWaitMs = 10;

static int leavingThroughExit;  // main thread: a library gave up and called exit()
// Main thread: when IdleStub last took a set to draw; long ago at first.
static double lastFrame = -1e9;

static void display(void)
{
    Redraw();
    glutSwapBuffers();
}

static void KeyFunc(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == kEscape)
        quit(0);
    glutPostRedisplay();
}

static void SpecialFunc(int key, int x, int y)
{
    (void)key;
    (void)x;
    (void)y;
    glutPostRedisplay();
}

static double monotonicSeconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Sleeps until the reader has handed something over or the window system has
// an event, and on a clock only while a set waits for its frame (timeoutMs
// > 0; -1 for none): an idle Polezo costs nothing.
static void waitForWork(int timeoutMs)
{
    if (displayHasQueuedEvents())
        return;
    struct pollfd fds[2] = {{handoffWakeFd(), POLLIN, 0}, {displayEventFd(), POLLIN, 0}};
    int watchDisplay = fds[1].fd >= 0;
    if (!watchDisplay && (timeoutMs < 0 || timeoutMs > kFallbackWaitMs))
        timeoutMs = kFallbackWaitMs;
    poll(fds, watchDisplay ? 2 : 1, timeoutMs);
}

// The main thread's side of the hand-off. GLUT runs it whenever no event is
// waiting, so this is where the main thread sleeps.
static void IdleStub(void)
{
    // "Exit" never waits for a frame. A set may, left in the hand-off, where
    // the sets after it fold in.
    int what = handoffPeek();
    double now = monotonicSeconds();
    int waitMs = (what & HANDOFF_EXIT) ? 0 : frameWaitMs(what & HANDOFF_REDRAW, now, lastFrame);
    if (waitMs != 0) {
        waitForWork(waitMs);
        return;
    }
    float taken[PARAM_COUNT];
    what = handoffTake(taken);
    if (what & HANDOFF_EXIT) {
        glutDestroyWindow(myWin);
        quit(0);
    }
    if (what & HANDOFF_REDRAW) {
        memcpy(params, taken, sizeof params);
        lastFrame = now;
        glutSetWindow(myWin);
        glutPostRedisplay();
    }
}

static void noteLeavingThroughExit(void)
{
    leavingThroughExit = 1;
}

// The window's close button. freeglut also calls this while destroying the
// window, from its exit handler too: Polezo itself never calls exit(), so
// there it ends a failure and must not turn it into 0.
static void die(void)
{
    quit(leavingThroughExit ? 1 : 0);
}

static void init(void)
{
    glutPostRedisplay();
}

// Started with a standard stream closed, the X connection or the wake-up
// pipe would take its number, and the reader would read the window system's
// bytes as lines. /dev/null holds the place instead.
//
// warnx writes the name, the message and the newline apart; on an
// unbuffered stderr those are three writes, and a quit from the other thread
// can fall between them. Line-buffered, a report leaves in one write.
static void holdStandardStreams(void)
{
    static char stderrLine[1024];
    setvbuf(stderr, stderrLine, _IOLBF, sizeof stderrLine);
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) == -1)
            return;
    }
}

// The usage or version line; a failed write is an error of its own.
static int printAndLeave(const char *line, int status)
{
    if (puts(line) < 0 || fflush(stdout) != 0) {
        warnx("cannot write to standard output: %s", strerror(errno));
        return 1;
    }
    return status;
}

int main(int argc, char **argv)
{
    holdStandardStreams();
    CommandLine cl = parseCommandLine(argc, argv);
    if (cl.action == SHOW_USAGE)
        return printAndLeave(POLEZO_USAGE, cl.status);
    if (cl.action == SHOW_VERSION)
        return printAndLeave(POLEZO_VERSION_LINE, 0);

    glutInit(&argc, argv);
    // Exit handlers run last registered first: this one before freeglut's.
    atexit(noteLeavingThroughExit);
    displayEndOnLostConnection();
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(cl.width, cl.height);
    glutInitWindowPosition(kWindowX, kWindowY);
    myWin = glutCreateWindow("OS X GL Quorin");
    if (isatty(STDIN_FILENO))
        fputs(kTerminalHint, stderr);

    glutDisplayFunc(display);
    glutKeyboardFunc(KeyFunc);
    glutSpecialFunc(SpecialFunc);
    glutIdleFunc(IdleStub);
    glutWMCloseFunc(die);

    glColor4f(0, 0, 0, 0);
    init();

    setbuf(stdin, NULL);
    startPipeThread();
    // Only drawing reads the tables, and drawing starts inside the loop.
    fillTrigTables();

    glutMainLoop();
    return 0;
}
