// What the end-to-end tests run Polezo with: a private Xvfb, the program as a
// child on three pipes, and an Xlib connection to look at its window and
// talk to it the way a window system would.
//
// Every wait here has a deadline, and everything started here is stopped by
// the PID that fork returned.
#ifndef POLEZO_E2E_HARNESS_H
#define POLEZO_E2E_HARNESS_H

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib stays out of this header: its macros (None, Bool, Status) break
// GoogleTest's.
struct _XDisplay;
typedef unsigned long WindowId;  // an X Window

// How long the slowest honest step may take on a loaded two-core machine,
// or on a fresh one, where every viewer of a parallel run compiles Mesa's
// shaders at once with no cache yet. Only bounds: nothing asserts how fast
// anything is.
const int kStartMs = 15000;   // an X server starting, or a program until its window shows
const int kRedrawMs = 15000;  // one redraw: after a line, a key, or the window showing
const int kExitMs = 15000;    // a process ending once told to

class Deadline {
public:
    explicit Deadline(int ms);
    bool passed() const;
    int remainingMs() const;  // 0 once passed

private:
    std::chrono::steady_clock::time_point end_;
};

void sleepMs(int ms);

// A private X server; -displayfd lets it pick a free display, so tests can
// run side by side.
class Xvfb {
public:
    ~Xvfb();
    bool start(std::string *error);
    void stop();
    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Where a child's standard streams go when not on the usual pipes.
struct Streams {
    std::string stdinFile;       // standard input read from this file
    bool stdinTerminal = false;  // a pseudo-terminal (no echo); write() types on it
    std::string stdoutFile;      // standard output written to this file, as /dev/full
};

// One child process with its standard streams on pipes, or as streams says.
// It starts with SIGPIPE at its default, as from a shell.
class Child {
public:
    ~Child();

    Streams streams;  // set before start
    bool ownGroup = false;  // set before start: a process group of its own, so that
                            // helpers it starts (gnuplot_x11) can be found by it

    // argv[0] is the program, looked up in PATH when it has no slash. preload, if given, is written to standard input
    // before the program starts, and standard input is then closed, as in
    // `printf 'Exit\n' | Polezo`.
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
               std::string *error, const std::string *preload = nullptr);

    bool write(const std::string &text);  // to standard input, bounded
    void closeStdin();
    void closeStdout();  // the reading end, as a consumer that went away

    // Reads what has arrived on stdout and stderr, waiting at most ms.
    void pump(int ms);
    // Pumps until stdout holds at least n bytes, the streams close, or the deadline.
    bool waitForStdout(size_t n, const Deadline &deadline);
    // Reaps the child, pumping its output meanwhile. status is as waitpid gives it.
    bool waitExit(const Deadline &deadline, int *status);
    bool running();
    void kill();  // SIGKILL and a bounded reap, if still there

    pid_t pid() const { return pid_; }
    // The parent's ends, for a caller that polls them beside its own; -1 once closed.
    int stdinFd() const { return in_; }
    int stdoutFd() const { return outFd_; }
    int stderrFd() const { return errFd_; }
    const std::string &out() const { return out_; }
    const std::string &err() const { return err_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    int in_ = -1, outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
};

// What a program wrote and how it ended.
struct Output {
    int status;  // the exit status, or -1 when it did not exit normally
    std::string out, err;
};

// How long a command may take to run to its end: the slowest is a filter
// of a few seconds of sound under a loaded machine.
const int kRunMs = 20000;

// Reaps c (kRunMs) and takes what it wrote.
Output finishRun(Child &c);
// Runs argv to its end with `input` on standard input, which is then
// closed; with streams that give standard input a file or a terminal,
// input goes unused.
Output runToEnd(const std::vector<std::string> &argv, const std::string &input = "",
                const Streams &streams = Streams());
// polezo-design with args, in the tests built with its path.
#ifdef POLEZO_DESIGN_PATH
inline Output runDesign(const std::vector<std::string> &args, const std::string &input = "",
                        const Streams &streams = Streams())
{
    std::vector<std::string> argv = {POLEZO_DESIGN_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, input, streams);
}
#endif

// A directory of the test's own in the temporary directory, gone with all
// it holds when this goes: under a fixed name, a file could be another
// run's, written there by a test running beside this one.
class ScratchDir {
public:
    explicit ScratchDir(const std::string &prefix = "polezo");
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    bool made() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// User plus system CPU time the process has used, in clock ticks
// (sysconf(_SC_CLK_TCK) a second), from /proc/PID/stat; -1 if unreadable.
long cpuTicks(pid_t pid);

// "exited with 0", "killed by signal 9": for failure messages.
std::string describeStatus(int status);

// Writes what ImageMagick's import takes from display (its arguments, such as
// "-window ID" or "-window root -crop GEOMETRY") to the PNG out; bounded.
bool importPng(const std::string &display, const std::vector<std::string> &what, const std::string &out,
               std::string *error);

struct Rgb {
    uint8_t r, g, b;
};

// A window's pixels as X holds them: row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    const Rgb &at(int col, int row) const { return pixels[(size_t)row * width + col]; }
};

struct Geometry {
    int x, y, width, height;  // x, y on the root window
};

// The test's own client of the private server.
class XSession {
public:
    ~XSession();
    bool open(const std::string &display, std::string *error);
    void close();  // before the server goes, which Xlib would take as fatal
    _XDisplay *dpy() const { return dpy_; }

    // Top-level windows that are mapped and viewable.
    std::vector<WindowId> viewableTopLevels();
    // Waits for exactly one viewable top-level window; 0 on timeout.
    WindowId waitForWindow(const Deadline &deadline);
    bool exists(WindowId w);
    bool waitGone(WindowId w, const Deadline &deadline);

    std::string title(WindowId w);  // WM_NAME
    bool geometry(WindowId w, Geometry *g);
    bool grab(WindowId w, Image *image);

    void sendKey(WindowId w, unsigned long keysym);
    void sendCloseRequest(WindowId w);
    // Paints a red rectangle straight into the window, from this client, so
    // that only a redraw by the program can remove it.
    void scribble(WindowId w, int x, int y, int width, int height);

    // How many clients the server has, this one among them; -1 if unknown.
    // A client's requests are all carried out before it leaves the count.
    int clientCount();
    // Waits until the server has at most n clients.
    bool waitForClients(int n, const Deadline &deadline);

    // Starts listening for windows created on the root; createdAny tells
    // whether one was seen since.
    void watchRoot();
    bool createdAny();

private:
    _XDisplay *dpy_ = nullptr;
};

// Xvfb, Polezo on it and a connection to both, stopped in reverse order.
struct PolezoRun {
    Xvfb server;
    XSession x;
    Child polezo;
    WindowId window = 0;

    // Starts the server and the connection; false with a reason on failure.
    bool startServer(std::string *error);
    bool launch(const std::vector<std::string> &args, std::string *error,
                const std::string *preload = nullptr);
    // launch, then wait for the window to be there and viewable.
    bool launchAndWaitForWindow(const std::vector<std::string> &args, std::string *error);
};

// Path of the program under test, from the --polezo argument.
extern std::string gPolezoPath;

#endif
