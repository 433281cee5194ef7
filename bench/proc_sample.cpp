#include "proc_sample.h"

#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

static std::string readFile(const std::string &path)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

static long statusField(const std::string &status, const char *name)
{
    size_t p = status.find(name);
    if (p == std::string::npos)
        return -1;
    return atol(status.c_str() + p + strlen(name));
}

static std::vector<std::string> threadIds(pid_t pid)
{
    std::vector<std::string> ids;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return ids;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            ids.push_back(e->d_name);
    closedir(d);
    std::sort(ids.begin(), ids.end(), [](const std::string &a, const std::string &b) {
        return atol(a.c_str()) < atol(b.c_str());
    });
    return ids;
}

static double ticksToSeconds(long ticks)
{
    return ticks < 0 ? 0 : (double)ticks / sysconf(_SC_CLK_TCK);
}

// A thread's own time, from its line under task/ (/proc/TID/stat sums the
// whole process): utime and stime, the 12th and 13th fields after the name.
static double threadSeconds(const std::string &stat)
{
    size_t name = stat.rfind(')');
    unsigned long utime = 0, stime = 0;
    if (name != std::string::npos)
        sscanf(stat.c_str() + name + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return ticksToSeconds((long)(utime + stime));
}

ProcCpu procCpu(pid_t pid)
{
    ProcCpu c;
    std::string base = "/proc/" + std::to_string(pid);
    c.statSeconds = ticksToSeconds(cpuTicks(pid));
    for (const std::string &tid : threadIds(pid)) {
        std::string t = base + "/task/" + tid;
        c.schedSeconds += atof(readFile(t + "/schedstat").c_str()) * 1e-9;
        std::string status = readFile(t + "/status");
        c.switches += statusField(status, "voluntary_ctxt_switches:") +
                      statusField(status, "nonvoluntary_ctxt_switches:");
    }
    return c;
}

long statusKb(pid_t pid, const char *name)
{
    return statusField(readFile("/proc/" + std::to_string(pid) + "/status"), name);
}

std::vector<std::pair<std::string, double>> threadCpu(pid_t pid)
{
    std::vector<std::pair<std::string, double>> out;
    std::string base = "/proc/" + std::to_string(pid) + "/task/";
    for (const std::string &tid : threadIds(pid)) {
        std::string name = readFile(base + tid + "/comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        out.push_back({name.empty() ? tid : name, threadSeconds(readFile(base + tid + "/stat"))});
    }
    return out;
}

pid_t childOf(pid_t parent)
{
    std::string path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    Deadline deadline(2000);
    for (;;) {
        pid_t pid = atoi(readFile(path).c_str());
        if (pid > 0)
            return pid;
        if (deadline.passed())
            return -1;
        sleepMs(10);
    }
}
