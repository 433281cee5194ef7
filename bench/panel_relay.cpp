// polezo_panel_relay: stands where polezo-panel expects its viewer, runs the
// real Polezo behind a pipe of its own, passes every byte on as it comes and
// writes each line it passed, with the time it arrived, to the file named by
// $POLEZO_RELAY_LOG. The panel's benchmark learns from it which lines the
// viewer was sent and when. Polezo is $POLEZO_RELAY_TARGET; the arguments
// are passed on; the relay ends with Polezo's status.
#include "bench_clock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const char *target = getenv("POLEZO_RELAY_TARGET");
    const char *logPath = getenv("POLEZO_RELAY_LOG");
    if (!target || !logPath) {
        fprintf(stderr, "polezo_panel_relay: set POLEZO_RELAY_TARGET and POLEZO_RELAY_LOG\n");
        return 2;
    }
    FILE *log = fopen(logPath, "a");
    if (!log)
        return 1;
    setvbuf(log, nullptr, _IOLBF, 0);
    int to[2];
    if (pipe(to) != 0)
        return 1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(to[0], 0);
        close(to[0]);
        close(to[1]);
        argv[0] = (char *)target;
        execv(target, argv);
        _exit(127);
    }
    close(to[0]);
    signal(SIGPIPE, SIG_IGN);
    (void)argc;

    std::string line;
    char buf[4096];
    for (;;) {
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        double t = now();
        if (write(to[1], buf, n) != n)
            break;
        for (ssize_t i = 0; i < n; i++) {
            line += buf[i];
            if (buf[i] == '\n') {
                fprintf(log, "%.9f %s", t, line.c_str());
                line.clear();
            }
        }
    }
    close(to[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
