// What every probe of the benchmarks times and sums up with.
#ifndef POLEZO_BENCH_CLOCK_H
#define POLEZO_BENCH_CLOCK_H

#include <vector>

// Seconds on the monotonic clock, which never steps back.
double now(void);

// The p-th percentile (0 to 100) of v, interpolated between ranks; NaN when
// v is empty.
double percentile(std::vector<double> v, double p);

// How many of v are numbers (NaN: never seen), and the largest of them in
// *max (0 when none is).
int countSeen(const std::vector<double> &v, double *max);

#endif
