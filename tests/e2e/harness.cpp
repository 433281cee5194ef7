#include "harness.h"

#include <X11/Xlib.h>

#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

std::string gPolezoPath;

Deadline::Deadline(int ms) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}

bool Deadline::passed() const
{
    return std::chrono::steady_clock::now() >= end_;
}

int Deadline::remainingMs() const
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? (int)left.count() : 0;
}

void sleepMs(int ms)
{
    poll(nullptr, 0, ms);
}

// Reaps pid within the deadline; false if it is still there.
static bool reap(pid_t pid, const Deadline &deadline, int *status)
{
    for (;;) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true;  // not ours any more: nothing left to wait for
        if (deadline.passed())
            return false;
        sleepMs(5);
    }
}

// Sends sig, then SIGKILL if the process outlives a short grace.
static void stopProcess(pid_t pid, int sig)
{
    int status;
    kill(pid, sig);
    if (reap(pid, Deadline(3000), &status))
        return;
    kill(pid, SIGKILL);
    reap(pid, Deadline(3000), &status);
}

// The child's side of fork: only async-signal-safe calls until exec. If the
// test binary itself is killed (a ctest time-out), its children go with it
// instead of outliving it.
[[noreturn]] static void execChild(char *const argv[], char *const envp[], pid_t parent, bool ownGroup = false)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (ownGroup)
        setpgid(0, 0);
    if (getppid() != parent)
        _exit(127);
    signal(SIGPIPE, SIG_DFL);  // the tests ignore it; the program must not inherit that
    execve(argv[0], argv, envp);
    _exit(127);
}

static std::vector<char *> cStrings(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (std::string &s : strings)
        out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

static std::string findInPath(const char *name)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

// ---- Xvfb -------------------------------------------------------------------

// Only a client holding this process's cookie may connect to the servers it
// starts: a program that some other test points at a display number it does
// not own (a killed server's, say) is refused, rather than showing its
// window among ours. One entry for any display serves them all; XAUTHORITY
// hands it to Xlib here and to every child.
static std::string authFile;

static void removeAuthFile()
{
    unlink(authFile.c_str());
}

static bool useCookie(std::string *error)
{
    if (!authFile.empty())
        return true;
    unsigned char cookie[16];
    int random = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    bool got = random >= 0 && read(random, cookie, sizeof cookie) == (ssize_t)sizeof cookie;
    if (random >= 0)
        close(random);
    const char *tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/polezo-e2e-auth.XXXXXX";
    int fd = got ? mkstemp(&path[0]) : -1;
    if (fd < 0) {
        *error = "cannot make a cookie for the X server";
        return false;
    }
    // Xauthority's format: family, address, display number, name, data,
    // each but the first a big-endian length and its bytes. FamilyWild with
    // no number matches every display.
    std::string entry = {'\xff', '\xff', 0, 0, 0, 0, 0, 18};
    entry += "MIT-MAGIC-COOKIE-1";
    entry += {0, (char)sizeof cookie};
    entry.append((const char *)cookie, sizeof cookie);
    bool written = ::write(fd, entry.data(), entry.size()) == (ssize_t)entry.size();
    close(fd);
    if (!written) {
        unlink(path.c_str());
        *error = "cannot write the X server's cookie";
        return false;
    }
    authFile = path;
    atexit(removeAuthFile);
    setenv("XAUTHORITY", authFile.c_str(), 1);
    return true;
}

Xvfb::~Xvfb()
{
    stop();
}

bool Xvfb::start(std::string *error)
{
    std::string xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        *error = "Xvfb is not installed (scripts/install-deps.sh test)";
        return false;
    }
    if (!useCookie(error))
        return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    // The server writes its display number on descriptor 3.
    std::vector<std::string> args = {xvfb,    "-displayfd", "3",   "-screen", "0", "1920x1080x24",
                                     "-nolisten", "tcp",   "-auth", authFile};
    std::vector<char *> argv = cStrings(args);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        if (fds[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(fds[1], 3);
        execChild(argv.data(), environ, parent);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        *error = "fork failed";
        return false;
    }

    std::string number;
    Deadline deadline(kStartMs);
    while (number.find('\n') == std::string::npos && !deadline.passed()) {
        struct pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, deadline.remainingMs()) <= 0)
            continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;  // the server left without saying
        number.append(buf, n);
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb gave no display number";
        stop();
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

void Xvfb::stop()
{
    if (pid_ > 0)
        stopProcess(pid_, SIGTERM);
    pid_ = -1;
}

// ---- Child ------------------------------------------------------------------

Child::~Child()
{
    kill();
    closeStdin();
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
}

// fds[0] the terminal's side for the child, fds[1] the side that types on it.
static bool openTerminal(int fds[2])
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    const char *name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || !(name = ptsname(master))) {
        close(master);
        return false;
    }
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close(master);
        return false;
    }
    // No echo: nobody reads it back, and a full echo buffer would stall typing.
    struct termios t;
    if (tcgetattr(slave, &t) == 0) {
        t.c_lflag &= ~(ECHO | ECHONL);
        tcsetattr(slave, TCSANOW, &t);
    }
    fds[0] = slave;
    fds[1] = master;
    return true;
}

bool Child::start(const std::vector<std::string> &argvIn, const std::vector<std::string> &extraEnv,
                  std::string *error, const std::string *preload)
{
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    auto fail = [&](const char *why) {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                close(fd);
        *error = why;
        return false;
    };
    if (!streams.stdinFile.empty()) {
        if ((in[0] = ::open(streams.stdinFile.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
            return fail("cannot open the file for standard input");
    } else if (streams.stdinTerminal) {
        if (!openTerminal(in))
            return fail("no pseudo-terminal");
    } else if (pipe2(in, O_CLOEXEC) != 0) {
        return fail("pipe failed");
    }
    if (!streams.stdoutFile.empty()) {
        if ((out[1] = ::open(streams.stdoutFile.c_str(), O_WRONLY | O_CLOEXEC)) < 0)
            return fail("cannot open the file for standard output");
    } else if (pipe2(out, O_CLOEXEC) != 0) {
        return fail("pipe failed");
    }
    if (pipe2(err, O_CLOEXEC) != 0)
        return fail("pipe failed");
    if (preload) {
        if (in[1] < 0 || streams.stdinTerminal)
            return fail("a preload needs standard input on a pipe");
        // Small enough for the pipe's buffer, so this cannot block.
        if (::write(in[1], preload->data(), preload->size()) != (ssize_t)preload->size())
            return fail("could not preload standard input");
        close(in[1]);
        in[1] = -1;
    }

    std::vector<std::string> args = argvIn;
    if (!args.empty() && args[0].find('/') == std::string::npos) {
        std::string found = findInPath(args[0].c_str());
        if (found.empty())
            return fail("program not found in PATH");
        args[0] = found;
    }
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string &extra : extraEnv)
            if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0)
                replaced = true;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char *> argv = cStrings(args);
    std::vector<char *> envp = cStrings(env);

    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execChild(argv.data(), envp.data(), parent, ownGroup);
    }
    if (pid_ > 0 && ownGroup)
        setpgid(pid_, pid_);  // also here, so the group is there before either side goes on
    close(in[0]);
    if (out[1] >= 0)
        close(out[1]);
    close(err[1]);
    in_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
    if (pid_ < 0) {
        *error = "fork failed";
        return false;
    }
    reaped_ = false;
    if (in_ >= 0)
        fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool Child::write(const std::string &text)
{
    size_t done = 0;
    Deadline deadline(kRedrawMs);
    while (in_ >= 0 && done < text.size() && !deadline.passed()) {
        ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;  // the program has gone (SIGPIPE is ignored)
        struct pollfd p = {in_, POLLOUT, 0};
        poll(&p, 1, 20);
        pump(0);
    }
    return done == text.size();
}

void Child::closeStdin()
{
    if (in_ >= 0)
        close(in_);
    in_ = -1;
}

void Child::closeStdout()
{
    if (outFd_ >= 0)
        close(outFd_);
    outFd_ = -1;
}

void Child::pump(int ms)
{
    struct pollfd p[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0) {
        sleepMs(ms);
        return;
    }
    if (poll(p, 2, ms) <= 0)
        return;
    int *fds[2] = {&outFd_, &errFd_};
    std::string *sinks[2] = {&out_, &err_};
    for (int i = 0; i < 2; i++) {
        if (*fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buf[4096];
        ssize_t n = read(*fds[i], buf, sizeof buf);
        if (n > 0) {
            sinks[i]->append(buf, n);
        } else if (n == 0 || errno != EINTR) {
            close(*fds[i]);
            *fds[i] = -1;
        }
    }
}

bool Child::waitForStdout(size_t n, const Deadline &deadline)
{
    while (out_.size() < n && outFd_ >= 0 && !deadline.passed())
        pump(deadline.remainingMs() < 20 ? deadline.remainingMs() : 20);
    return out_.size() >= n;
}

bool Child::waitExit(const Deadline &deadline, int *status)
{
    for (;;) {
        if (!reaped_) {
            pid_t r = waitpid(pid_, &status_, WNOHANG);
            reaped_ = r == pid_;
        }
        if (reaped_) {
            // What it wrote before leaving is still in the pipes.
            while ((outFd_ >= 0 || errFd_ >= 0) && !deadline.passed())
                pump(20);
            *status = status_;
            return true;
        }
        if (deadline.passed())
            return false;
        pump(10);
    }
}

bool Child::running()
{
    if (pid_ <= 0 || reaped_)
        return false;
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_)
        reaped_ = true;
    return r == 0;
}

void Child::kill()
{
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        reaped_ = reap(pid_, Deadline(kExitMs), &status_);
    }
}

long cpuTicks(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = '\0';
    // The command name may hold spaces and parentheses; the fields after its
    // closing parenthesis start with the state, and utime, stime are 12th and 13th.
    const char *rest = strrchr(text, ')');
    unsigned long utime, stime;
    if (!rest || sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (long)(utime + stime);
}

std::string describeStatus(int status)
{
    char text[64];
    if (WIFEXITED(status))
        snprintf(text, sizeof text, "exited with %d", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        snprintf(text, sizeof text, "killed by signal %d", WTERMSIG(status));
    else
        snprintf(text, sizeof text, "wait status %#x", status);
    return text;
}

bool importPng(const std::string &display, const std::vector<std::string> &what, const std::string &out,
               std::string *error)
{
    std::vector<std::string> argv = {"/usr/bin/import", "-display", display};
    argv.insert(argv.end(), what.begin(), what.end());
    argv.push_back(out);
    Child import;
    if (!import.start(argv, {}, error))
        return false;
    import.closeStdin();
    int status = -1;
    if (!import.waitExit(Deadline(kStartMs), &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "import failed (" + describeStatus(status) + "): " + import.err();
        return false;
    }
    return true;
}

// ---- X ----------------------------------------------------------------------

// A window may vanish between two requests (that is what some tests wait
// for); Xlib's default handler would end the test binary instead.
static int xErrors;
static int countXError(Display *, XErrorEvent *)
{
    xErrors++;
    return 0;
}

XSession::~XSession()
{
    close();
}

void XSession::close()
{
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

bool XSession::open(const std::string &display, std::string *error)
{
    XSetErrorHandler(countXError);
    Deadline deadline(kStartMs);
    while (!(dpy_ = XOpenDisplay(display.c_str())) && !deadline.passed())
        sleepMs(20);
    if (!dpy_)
        *error = "cannot open display " + display;
    return dpy_ != nullptr;
}

std::vector<WindowId> XSession::viewableTopLevels()
{
    std::vector<WindowId> found;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

WindowId XSession::waitForWindow(const Deadline &deadline)
{
    for (;;) {
        std::vector<WindowId> windows = viewableTopLevels();
        if (windows.size() == 1)
            return windows[0];
        if (deadline.passed())
            return 0;
        sleepMs(20);
    }
}

bool XSession::exists(Window w)
{
    XWindowAttributes a;
    int before = xErrors;
    Status ok = XGetWindowAttributes(dpy_, w, &a);
    return ok && xErrors == before;
}

bool XSession::waitGone(Window w, const Deadline &deadline)
{
    while (exists(w)) {
        if (deadline.passed())
            return false;
        sleepMs(20);
    }
    return true;
}

std::string XSession::title(Window w)
{
    char *name = nullptr;
    std::string title;
    if (XFetchName(dpy_, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

bool XSession::geometry(Window w, Geometry *g)
{
    XWindowAttributes a;
    int before = xErrors;
    if (!XGetWindowAttributes(dpy_, w, &a) || xErrors != before)
        return false;
    Window child;
    if (!XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &g->x, &g->y, &child))
        return false;
    g->width = a.width;
    g->height = a.height;
    return true;
}

// One channel's value out of a pixel, for any TrueColor layout.
static uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    unsigned long value = (pixel & mask) >> shift;
    unsigned long top = mask >> shift;
    return (uint8_t)(value * 255 / top);
}

bool XSession::grab(Window w, Image *image)
{
    XWindowAttributes a;
    int before = xErrors;
    if (!XGetWindowAttributes(dpy_, w, &a) || xErrors != before || a.map_state != IsViewable)
        return false;
    XImage *xi = XGetImage(dpy_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!xi)
        return false;
    image->width = a.width;
    image->height = a.height;
    image->pixels.resize((size_t)a.width * a.height);
    for (int row = 0; row < a.height; row++)
        for (int col = 0; col < a.width; col++) {
            unsigned long p = XGetPixel(xi, col, row);
            image->pixels[(size_t)row * a.width + col] = {channel(p, a.visual->red_mask),
                                                          channel(p, a.visual->green_mask),
                                                          channel(p, a.visual->blue_mask)};
        }
    XDestroyImage(xi);
    return true;
}

void XSession::sendKey(Window w, unsigned long keysym)
{
    XKeyEvent e;
    memset(&e, 0, sizeof e);
    e.display = dpy_;
    e.window = w;
    e.root = DefaultRootWindow(dpy_);
    e.subwindow = None;
    e.time = CurrentTime;
    e.x = e.y = 10;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(dpy_, keysym);
    e.type = KeyPress;
    XSendEvent(dpy_, w, True, KeyPressMask, (XEvent *)&e);
    e.type = KeyRelease;
    XSendEvent(dpy_, w, True, KeyReleaseMask, (XEvent *)&e);
    XSync(dpy_, False);
}

void XSession::sendCloseRequest(Window w)
{
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XSync(dpy_, False);
}

void XSession::scribble(Window w, int x, int y, int width, int height)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a))
        return;
    GC gc = XCreateGC(dpy_, w, 0, nullptr);
    XSetForeground(dpy_, gc, a.visual->red_mask);
    XFillRectangle(dpy_, w, gc, x, y, width, height);
    XFreeGC(dpy_, gc);
    XSync(dpy_, False);
}

int XSession::clientCount()
{
    int events, errors, n = 0;
    XResClient *clients = nullptr;
    if (!XResQueryExtension(dpy_, &events, &errors) || !XResQueryClients(dpy_, &n, &clients))
        return -1;
    XFree(clients);
    return n;
}

bool XSession::waitForClients(int n, const Deadline &deadline)
{
    for (;;) {
        int now = clientCount();
        if (now >= 0 && now <= n)
            return true;
        if (deadline.passed())
            return false;
        sleepMs(20);
    }
}

void XSession::watchRoot()
{
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
}

bool XSession::createdAny()
{
    XSync(dpy_, False);
    XEvent e;
    return XCheckTypedEvent(dpy_, CreateNotify, &e);
}

// ---- PolezoRun --------------------------------------------------------------

bool PolezoRun::startServer(std::string *error)
{
    return server.start(error) && x.open(server.display(), error);
}

bool PolezoRun::launch(const std::vector<std::string> &args, std::string *error, const std::string *preload)
{
    if (gPolezoPath.empty()) {
        *error = "no program given: run with --polezo PATH";
        return false;
    }
    std::vector<std::string> argv = {gPolezoPath};
    argv.insert(argv.end(), args.begin(), args.end());
    // Mesa's software rasteriser, so every pixel is the same on every machine.
    std::vector<std::string> env = {"DISPLAY=" + server.display(), "LIBGL_ALWAYS_SOFTWARE=1",
                                    "GALLIUM_DRIVER=llvmpipe"};
    return polezo.start(argv, env, error, preload);
}

bool PolezoRun::launchAndWaitForWindow(const std::vector<std::string> &args, std::string *error)
{
    if (!launch(args, error))
        return false;
    Deadline deadline(kStartMs);
    while (!(window = x.waitForWindow(Deadline(100)))) {
        polezo.pump(0);
        if (!polezo.running()) {
            *error = "Polezo ended before showing a window; stderr: " + polezo.err();
            return false;
        }
        if (deadline.passed()) {
            *error = "no window within the deadline";
            return false;
        }
    }
    return true;
}

Output finishRun(Child &c)
{
    int status = 0;
    if (!c.waitExit(Deadline(kRunMs), &status)) {
        c.kill();
        return {-1, c.out(), c.err() + "[still running after " + std::to_string(kRunMs) + " ms: killed]"};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.out(), c.err()};
}

Output runToEnd(const std::vector<std::string> &argv, const std::string &input, const Streams &streams)
{
    Child c;
    c.streams = streams;
    std::string error;
    bool own = streams.stdinFile.empty() && !streams.stdinTerminal;
    if (!c.start(argv, {}, &error, own ? &input : nullptr))
        return {-1, "", "[not started: " + error + "]"};
    return finishRun(c);
}

ScratchDir::ScratchDir(const std::string &prefix)
{
    const char *tmp = getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(&t[0]))
        path_ = t;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}
