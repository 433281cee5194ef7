#include "viewer_link.h"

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
static int stdoutFlags = -1;       // stdout's flags before we made it non-blocking
static int watchingWritable;       // FLTK is watching `out` for room
static pid_t viewerPid = -1;       // the child, until reaped
static int viewerReported;         // its end has been told to the panel
static int closing;                // linkClose is running: nothing more is reported
static Outbox outbox;              // what has not gone yet

// Bounds on closing: Polezo ends within milliseconds of "Exit".
static const int kExitWaitMs = 3000;
static const int kTermWaitMs = 1000;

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
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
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

// 1 once pid has been reaped (by us, or by anyone before), 0 if it outlived ms.
static int waitGone(pid_t pid, int ms)
{
    int status;
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return 1;
        if (waited >= ms)
            return 0;
        poll(nullptr, 0, 10);
    }
}

// Ends a child that is still there after its stdin closed: politely, then not.
static void stopViewer(void)
{
    if (viewerPid <= 0)
        return;
    if (!waitGone(viewerPid, kExitWaitMs)) {
        kill(viewerPid, SIGTERM);
        if (!waitGone(viewerPid, kTermWaitMs)) {
            kill(viewerPid, SIGKILL);
            waitGone(viewerPid, kTermWaitMs);
        }
    }
    viewerPid = -1;
}

static void dropOut(void)
{
    if (out < 0)
        return;
    if (watchingWritable)
        Fl::remove_fd(out, FL_WRITE);
    watchingWritable = 0;
    if (outIsStdout) {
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
    if (viewerPid <= 0 || waitpid(viewerPid, &status, WNOHANG) != viewerPid)
        return;
    viewerPid = -1;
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
        stopViewer();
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
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        signal(SIGPIPE, SIG_DFL);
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
        waitGone(pid, kTermWaitMs);
        return snprintf(error, size, "cannot run %s: %s", path, strerror(e)), 0;
    }
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    out = in[1];
    outIsStdout = 0;
    viewerPid = pid;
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

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void linkClose(void)
{
    closing = 1;
    if (out >= 0) {
        outboxPut(&outbox, "Exit\n", 5);
        double end = nowMs() + kExitWaitMs;
        const char *data;
        while (out >= 0 && outboxPending(&outbox, &data) > 0 && nowMs() < end) {
            flush();
            struct pollfd p = {out, POLLOUT, 0};
            if (out >= 0 && outboxPending(&outbox, &data) > 0)
                poll(&p, 1, 20);
        }
        dropOut();
    }
    stopViewer();
}
