// What the benchmarks give a viewer to draw: the parameter sets, a line of
// them in Polezo's protocol or a data block in gnuplot's dialect, and the
// text of a long stream.
#ifndef POLEZO_BENCH_WORKLOADS_H
#define POLEZO_BENCH_WORKLOADS_H

#include "viewer_state.h"

#include <string>

// Every picture differs from the one before; the last uses the fixed zeros.
// The latency runs cycle through them, and so do the redraw benchmarks.
const float kSets[4][PARAM_COUNT] = {
    {500, 0.9f, 3000, 0.8f},
    {2000, 0.95f, 8000, 0.9f},
    {6000, 0.85f, 500, 0.5f},
    {1200, 0.7f, -1, -1},
};

enum Dialect { POLEZO_LINES, GNUPLOT };

// What is written once before the first update.
std::string preamble(Dialect d);
// One update that draws set.
std::string update(Dialect d, const float *set);

// The line a probe writes after a stream; the program sends it back once it
// has read everything before it.
extern const char kEndMark[];

// lines distinct parameter lines, about 22 bytes each, all stable filters;
// the last is fixed and returned in lastLine, so that a run that shows only
// it can be compared with the end of the stream.
std::string streamText(long lines, std::string &lastLine);

#endif
