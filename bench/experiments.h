// The four experiments of polezo_probe, each on the program given by its
// command line, every figure reported through figures.h.
#ifndef POLEZO_BENCH_EXPERIMENTS_H
#define POLEZO_BENCH_EXPERIMENTS_H

#include "workloads.h"

#include <string>
#include <vector>

struct ProbeOptions {
    std::string label = "run";  // heads every figure's name
    Dialect format = POLEZO_LINES;
    std::string quit;         // written, with a newline, before standard input is closed
    long lines = 1000;
    int reps = 5;
    double quietMs = 150;     // no damage for this long: the picture has settled
    double timeoutMs = 2000;  // an update with no picture by then is missed
    double gapMs = 0;         // latency: quiet time after a picture before the next line
    bool window = true;       // stream: the program has a window to watch
    bool keys = false;        // latency: a key-press redraw beside every line
    std::vector<std::string> command;
};

// Line (or data block) to picture, per update.
void runLatency(const ProbeOptions &o);
// Exec to the first damage and to the first settled picture.
void runStartup(const ProbeOptions &o);
// CPU and wake-ups of a waiting viewer, standard input open, then closed.
void runIdle(const ProbeOptions &o);
// Lines a second, pictures, CPU and memory of a fast stream.
void runStream(const ProbeOptions &o);

#endif
