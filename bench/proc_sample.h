// What /proc says of a process the benchmarks measure: CPU time, wake-ups,
// memory and threads. Linux only, as the benchmarks are.
#ifndef POLEZO_BENCH_PROC_SAMPLE_H
#define POLEZO_BENCH_PROC_SAMPLE_H

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct ProcCpu {
    double statSeconds = 0;   // utime + stime from /proc/PID/stat
    double schedSeconds = 0;  // on-CPU time of every thread, from schedstat (ns resolution)
    long switches = 0;        // voluntary + involuntary context switches, all threads
};

ProcCpu procCpu(pid_t pid);

// A field of /proc/PID/status in kB (VmHWM:, VmRSS:), -1 if absent.
long statusKb(pid_t pid, const char *name);

// CPU seconds per thread, named as the kernel knows them, main thread first.
std::vector<std::pair<std::string, double>> threadCpu(pid_t pid);

// The first child of parent, waiting up to two seconds for it; -1 if none.
pid_t childOf(pid_t parent);

#endif
