#include "viewer_link.h"

#include "child_platform.h"
#include "outbox.h"

#include <FL/Fl.H>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// ---- state ------------------------------------------------------------------
// The FLTK thread owns all of it; the signal handlers touch only signalPipe[1].

static LinkHandler handler;        // the panel's answer to what happens here
static int signalPipe[2] = {-1, -1};  // signal numbers, one byte each
static int out = -1;               // the viewer's stdin, or our stdout; -1 when gone
static int outIsStdout;            // --print
static int outOwned;               // --print to a terminal: `out` is our own description of it
static int stdoutFlags = -1;       // stdout's flags before we made it non-blocking
static int watchingWritable;       // FLTK is watching `out` for room
static pid_t viewerPid = -1;       // the child, until reaped
static int viewerReported;         // its end has been told to the panel
static int closing;                // linkClose is running: nothing more is reported
static Outbox outbox;              // what has not gone yet
static pid_t leaving[8];           // old viewers sent SIGTERM when a new one started, until reaped
static volatile sig_atomic_t viewerForSignals;  // viewerPid, for a handler that ends the panel

// One deadline for the whole close: "Exit" and the viewer's own end within
// kTermAtMs (Polezo ends within milliseconds of "Exit"), SIGTERM until
// kCloseMs, then SIGKILL, whose end is waited for at most kReapMs more.
static const int kTermAtMs = 3000;
static const int kCloseMs = 3500;
static const int kReapMs = 500;
// An old viewer sent SIGTERM is killed outright after this.
static const double kLeavingSeconds = 1.0;

// ---- signals ----------------------------------------------------------------

static void onSignal(int sig)
{
    int saved = errno;
    unsigned char b = (unsigned char)sig;
    if (write(signalPipe[1], &b, 1) < 0) {
        // The pipe is full of earlier signals, which say the same.
    }
    errno = saved;
}

static void signalReadable(int fd, void *);

// Signals whose default would end the panel without a word: the viewer is
// killed first, then the signal does what it would have.
static const int kEndingSignals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGSEGV, SIGUSR1,
                                     SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGSYS, SIGVTALRM, SIGPROF};

static void onEndingSignal(int sig)
{
    pid_t viewer = (pid_t)viewerForSignals;
    if (viewer > 0)
        kill(viewer, SIGKILL);
    signal(sig, SIG_DFL);
    raise(sig);
}

static int caughtEnding[sizeof kEndingSignals / sizeof kEndingSignals[0]];  // which of them linkInit caught

// A disposition the caller chose to ignore (nohup, a shell's trap) is kept.
static int catchUnlessIgnored(int sig, const struct sigaction *sa)
{
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
        return 0;
    return sigaction(sig, sa, nullptr) == 0;
}

void linkInit(LinkHandler h)
{
    handler = h;
    if (pipe(signalPipe) == 0)
        for (int fd : signalPipe) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    // A viewer that has gone shows up as EPIPE on the next write, not a crash.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // A terminal closing (SIGHUP) closes the panel as SIGTERM does.
    catchUnlessIgnored(SIGINT, &sa);
    catchUnlessIgnored(SIGTERM, &sa);
    catchUnlessIgnored(SIGHUP, &sa);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
    sa.sa_handler = onEndingSignal;
    sa.sa_flags = 0;
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; i++)
        caughtEnding[i] = catchUnlessIgnored(kEndingSignals[i], &sa);
    Fl::add_fd(signalPipe[0], FL_READ, signalReadable);
}

// ---- the child --------------------------------------------------------------

void resolveViewer(const char *given, const char *selfPath, char *buf, size_t size)
{
    if (given) {
        snprintf(buf, size, "%s", given);
        return;
    }
    if (selfPath) {
        const char *slash = strrchr(selfPath, '/');
        if (slash) {
            snprintf(buf, size, "%.*s/Polezo", (int)(slash - selfPath), selfPath);
            if (access(buf, X_OK) == 0)
                return;
        }
    }
    snprintf(buf, size, "Polezo");
}

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// 1 once pid has been reaped (by us, or by anyone before).
static int reaped(pid_t pid)
{
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
}

// Whether a quit signal is among those waiting in the self-pipe; the
// others (SIGCHLD) only woke the wait.
static int quitSignalled(void)
{
    unsigned char sigs[64];
    ssize_t n;
    int quit = 0;
    while ((n = read(signalPipe[0], sigs, sizeof sigs)) > 0)
        for (ssize_t i = 0; i < n; i++)
            quit |= sigs[i] != SIGCHLD;
    return quit;
}

enum { GONE, DEADLINE, HURRIED };

// Sleeps until pid has ended or the clock reaches `until`; a SIGCHLD wakes
// it at once, and a quit signal meanwhile (the user pressing Ctrl+C again)
// hurries the close.
static int waitGone(pid_t pid, double until)
{
    for (;;) {
        if (reaped(pid))
            return GONE;
        double left = until - nowMs();
        if (left <= 0)
            return DEADLINE;
        struct pollfd p = {signalPipe[0], POLLIN, 0};
        int ms = left < 50 ? (int)left + 1 : 50;  // a SIGCHLD lost to a full pipe is found within 50 ms
        if (poll(&p, 1, ms) > 0 && quitSignalled())
            return HURRIED;
    }
}

// Ends a child that is still there after its stdin closed: politely until
// the deadline's SIGTERM, then not.
static void stopViewer(double startedMs, int hurried)
{
    if (viewerPid <= 0)
        return;
    int how = hurried ? HURRIED : waitGone(viewerPid, startedMs + kTermAtMs);
    if (how == DEADLINE) {
        kill(viewerPid, SIGTERM);
        how = waitGone(viewerPid, startedMs + kCloseMs);
    }
    if (how != GONE) {
        kill(viewerPid, SIGKILL);
        waitGone(viewerPid, nowMs() + kReapMs);
    }
    viewerPid = -1;
    viewerForSignals = 0;
}

// ---- old viewers --------------------------------------------------------------

static void reapLeaving(void)
{
    for (pid_t &pid : leaving)
        if (pid > 0 && reaped(pid))
            pid = 0;
}

static void killLeaving(void *)
{
    for (pid_t pid : leaving)
        if (pid > 0)
            kill(pid, SIGKILL);
    reapLeaving();
}

// A viewer replaced by a new one is told to go and left to go: the window's
// thread does not wait for it.
static void sendAway(pid_t pid)
{
    kill(pid, SIGTERM);
    for (pid_t &slot : leaving)
        if (slot <= 0) {
            slot = pid;
            Fl::remove_timeout(killLeaving);
            Fl::add_timeout(kLeavingSeconds, killLeaving);
            return;
        }
    kill(pid, SIGKILL);  // more old viewers than slots: no grace for this one
    waitGone(pid, nowMs() + kReapMs);
}

static void dropOut(void)
{
    if (out < 0)
        return;
    if (watchingWritable)
        Fl::remove_fd(out, FL_WRITE);
    watchingWritable = 0;
    if (outIsStdout && !outOwned) {
        if (stdoutFlags >= 0)
            fcntl(out, F_SETFL, stdoutFlags);
    } else {
        close(out);
    }
    out = -1;
    outboxClear(&outbox);
}

static void reapViewer(void)
{
    int status;
    reapLeaving();
    if (viewerPid <= 0 || waitpid(viewerPid, &status, WNOHANG) != viewerPid)
        return;
    viewerPid = -1;
    viewerForSignals = 0;
    if (!outIsStdout)
        dropOut();
    if (!viewerReported && !closing) {
        viewerReported = 1;
        handler(LINK_VIEWER_ENDED, status);
    }
}

static void signalReadable(int fd, void *)
{
    unsigned char sigs[64];
    ssize_t n;
    while ((n = read(fd, sigs, sizeof sigs)) > 0)
        for (ssize_t i = 0; i < n; i++) {
            if (sigs[i] == SIGCHLD)
                reapViewer();
            else if (!closing)
                handler(LINK_QUIT_SIGNAL, sigs[i]);
        }
}

int linkStartViewer(const char *path, const char *scale, char *error, size_t size)
{
    if (viewerPid > 0) {
        dropOut();
        sendAway(viewerPid);
        viewerPid = -1;
        viewerForSignals = 0;
    }
    int in[2], report[2];
    if (pipe(in) != 0)
        return snprintf(error, size, "cannot make a pipe: %s", strerror(errno)), 0;
    if (pipe(report) != 0) {
        close(in[0]);
        close(in[1]);
        return snprintf(error, size, "cannot make a pipe: %s", strerror(errno)), 0;
    }
    int fds[] = {in[0], in[1], report[0], report[1]};
    for (int fd : fds)
        fcntl(fd, F_SETFD, FD_CLOEXEC);

    const char *argv[4] = {path, nullptr, nullptr, nullptr};
    if (scale) {
        argv[1] = "-s";
        argv[2] = scale;
    }
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. The panel's own
        // handlers go back to the defaults; what the caller ignored stays so.
        for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; i++)
            if (caughtEnding[i])
                signal(kEndingSignals[i], SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        // Ended with the panel, whatever ends the panel.
        if (!childEndsWithParent(parent))
            _exit(127);
        // Its own process group: a Ctrl+C in the terminal reaches the panel,
        // which then closes the viewer with "Exit".
        setpgid(0, 0);
        dup2(in[0], 0);
        if (strchr(path, '/'))
            execv(path, (char **)argv);
        else
            execvp(path, (char **)argv);
        int e = errno;
        if (write(report[1], &e, sizeof e) < 0) {
        }
        _exit(127);
    }
    close(in[0]);
    close(report[1]);
    if (pid < 0) {
        close(in[1]);
        close(report[0]);
        return snprintf(error, size, "cannot start %s: %s", path, strerror(errno)), 0;
    }
    // Closed by a successful exec, or carrying exec's errno.
    int e = 0;
    ssize_t n;
    while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == sizeof e) {
        close(in[1]);
        waitGone(pid, nowMs() + kReapMs);
        return snprintf(error, size, "cannot run %s: %s", path, strerror(e)), 0;
    }
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    out = in[1];
    outIsStdout = 0;
    viewerPid = pid;
    viewerForSignals = pid;
    viewerReported = 0;
    outboxClear(&outbox);
    return 1;
}

int linkViewerRunning(void)
{
    return viewerPid > 0 && !viewerReported;
}

void linkUseStdout(void)
{
    out = 1;
    outIsStdout = 1;
    // A terminal's description is the shell's too: made non-blocking it
    // would stay so. A description of the panel's own blocks nobody else,
    // and lets a terminal stopped with Ctrl+S hold lines in the outbox.
    if (isatty(1)) {
        const char *name = ttyname(1);
        int fd = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (fd >= 0) {
            out = fd;
            outOwned = 1;
            return;
        }
    }
    struct stat st;
    // Only a pipe or socket is ours to make non-blocking; a terminal or a file
    // is shared with the shell and takes a short line at once anyway.
    if (fstat(1, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        stdoutFlags = fcntl(1, F_GETFL);
        fcntl(1, F_SETFL, stdoutFlags | O_NONBLOCK);
    }
}

// ---- sending ----------------------------------------------------------------

static void outputBroke(void)
{
    int err = errno;
    dropOut();
    if (closing)
        return;
    if (outIsStdout) {
        handler(LINK_OUTPUT_CLOSED, err);
        return;
    }
    // Reaped here if it has already ended, else when its SIGCHLD comes.
    reapViewer();
    if (!viewerReported) {
        viewerReported = 1;
        handler(LINK_VIEWER_ENDED, -1);
    }
}

static void writable(int, void *);

static void flush(void)
{
    const char *data;
    int n;
    while (out >= 0 && (n = outboxPending(&outbox, &data)) > 0) {
        ssize_t w = write(out, data, n);
        if (w > 0) {
            outboxWrote(&outbox, (int)w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!watchingWritable)
                Fl::add_fd(out, FL_WRITE, writable);
            watchingWritable = 1;
            return;
        } else {
            outputBroke();
            return;
        }
    }
    if (out >= 0 && watchingWritable)
        Fl::remove_fd(out, FL_WRITE);
    watchingWritable = 0;
}

static void writable(int, void *)
{
    flush();
}

void linkSend(const char *line, int length)
{
    if (out < 0)
        return;
    outboxPut(&outbox, line, length);
    flush();
}

void linkClose(void)
{
    closing = 1;
    double started = nowMs();
    int hurried = 0;
    if (out >= 0) {
        outboxPut(&outbox, "Exit\n", 5);
        const char *data;
        while (!hurried && out >= 0 && outboxPending(&outbox, &data) > 0 && nowMs() < started + kTermAtMs) {
            flush();
            if (out < 0 || outboxPending(&outbox, &data) == 0)
                break;
            struct pollfd p[2] = {{out, POLLOUT, 0}, {signalPipe[0], POLLIN, 0}};
            if (poll(p, 2, 20) > 0 && (p[1].revents & POLLIN))
                hurried = quitSignalled();
        }
        dropOut();
    }
    stopViewer(started, hurried);
    killLeaving(nullptr);
    for (pid_t &pid : leaving)
        if (pid > 0) {
            waitGone(pid, nowMs() + kReapMs);
            pid = 0;
        }
}
