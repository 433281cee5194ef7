// The program a probe measures: the end-to-end tests' Child on pipes, in a
// process group of its own, its standard output stamped as it comes in and
// its standard error passed on to the probe's as it comes.
#ifndef POLEZO_BENCH_MEASURED_H
#define POLEZO_BENCH_MEASURED_H

#include "harness.h"

#include <string>
#include <vector>

struct Measured {
    Child child;
    double outputAt = -1;  // when the last of its standard output was read
    size_t errShown = 0;   // how much of its standard error was passed on
    int status = 0;        // as waitpid gave it, once endMeasured is done
};

// Starts command (argv[0] looked up in PATH) with input already in its pipe
// and standard input left open; a run that cannot start fails.
void startMeasured(Measured &m, const std::vector<std::string> &command, const std::string &input);

// Reads whatever has arrived on its standard output and error, not waiting.
void collectOutput(Measured &m);

// Asks politely first (quit and a newline unless empty, then end of input),
// then by signal, always by the PID it was started with; its group is then
// swept only for helpers it started and left behind.
void endMeasured(Measured &m, const std::string &quit);

// All of text to fd, which may be non-blocking, from any thread; false once
// the reader is gone or until passes.
bool writeAll(int fd, const std::string &text, double until);

#endif
