#include "figures.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <err.h>

// ---- variables ----------------------------------------------------------------

static std::string label = "run";  // heads every recorded name
static FILE *recordFile;            // appended to, flushed at every figure

// ---- functions ----------------------------------------------------------------

bool openFigures(const std::string &runLabel, const std::string &record)
{
    label = runLabel;
    if (record.empty())
        return true;
    recordFile = fopen(record.c_str(), "a");
    return recordFile != nullptr;
}

void figure(const std::string &name, double value, const char *unit)
{
    printf("  %-44s %12.6g %s\n", name.c_str(), value, unit);
    fflush(stdout);
    if (recordFile) {
        fprintf(recordFile, "%s.%s %.9g %s\n", label.c_str(), name.c_str(), value, unit);
        fflush(recordFile);
    }
}

void forwardFigures(const std::string &output)
{
    size_t p = 0;
    while (p < output.size()) {
        size_t e = output.find('\n', p);
        if (e == std::string::npos)
            e = output.size();
        std::string line = output.substr(p, e - p);
        char name[128], unit[32];
        double value;
        if (sscanf(line.c_str(), "figure %127s %lf %31s", name, &value, unit) == 3)
            figure(name, value, unit);
        p = e + 1;
    }
}

void failRun(const char *format, ...)
{
    fflush(stdout);
    char message[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    warnx("%s: %s", label.c_str(), message);
    if (recordFile)
        fprintf(recordFile, "%s.failed 1 flag\n", label.c_str());
    exit(1);
}
