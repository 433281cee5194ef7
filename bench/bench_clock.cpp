#include "bench_clock.h"

#include <algorithm>
#include <cmath>
#include <time.h>

double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    double rank = p / 100.0 * (v.size() - 1);
    size_t lo = (size_t)rank;
    size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - lo);
}

int countSeen(const std::vector<double> &v, double *max)
{
    int seen = 0;
    *max = 0;
    for (double x : v)
        if (!std::isnan(x)) {
            seen++;
            *max = std::max(*max, x);
        }
    return seen;
}
