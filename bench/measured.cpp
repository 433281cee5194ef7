#include "measured.h"

#include "bench_clock.h"
#include "figures.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

void startMeasured(Measured &m, const std::vector<std::string> &command, const std::string &input)
{
    std::string error;
    m.child.ownGroup = true;
    if (!m.child.start(command, {}, &error))
        failRun("cannot start %s: %s", command[0].c_str(), error.c_str());
    // The pipe holds 64 KiB, so this is there before the program first reads.
    if (input.size() > 60000)
        failRun("start-up input too large for the pipe");
    if (!m.child.write(input))
        failRun("cannot write the start-up input");
}

void collectOutput(Measured &m)
{
    for (;;) {
        size_t out = m.child.out().size(), err = m.child.err().size();
        m.child.pump(0);
        if (m.child.out().size() > out)
            m.outputAt = now();
        const std::string &e = m.child.err();
        if (e.size() > m.errShown) {
            fwrite(e.data() + m.errShown, 1, e.size() - m.errShown, stderr);
            m.errShown = e.size();
        }
        if (m.child.out().size() == out && e.size() == err)
            return;
    }
}

void endMeasured(Measured &m, const std::string &quit)
{
    Child &c = m.child;
    if (!quit.empty())
        c.write(quit + "\n");
    c.closeStdin();
    if (!c.waitExit(Deadline(5000), &m.status)) {
        fprintf(stderr, "polezo_probe: %d did not end by itself; sending SIGTERM\n", (int)c.pid());
        kill(c.pid(), SIGTERM);
        if (!c.waitExit(Deadline(2000), &m.status)) {
            c.kill();
            c.waitExit(Deadline(2000), &m.status);
        }
    }
    collectOutput(m);
    double until = now() + 2;
    while (kill(-c.pid(), 0) == 0 && now() < until)
        sleepMs(5);
    if (kill(-c.pid(), 0) == 0)
        kill(-c.pid(), SIGKILL);
}

bool writeAll(int fd, const std::string &text, double until)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;  // the program is gone; its end is noticed elsewhere
        if (now() > until)
            return false;
        struct pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, 100);
    }
    return true;
}
