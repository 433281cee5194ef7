// How every probe of the benchmarks reports: each figure on standard output
// with its unit and, once a record file is open, appended to it as
// "LABEL.NAME VALUE UNIT", the lines bench/summary.py and
// bench/performance_page.py read.
#ifndef POLEZO_BENCH_FIGURES_H
#define POLEZO_BENCH_FIGURES_H

#include <string>

// label heads every recorded name; record may be empty (nothing kept).
// False if the record file cannot be opened.
bool openFigures(const std::string &label, const std::string &record);

void figure(const std::string &name, double value, const char *unit);

// Passes on the "figure NAME VALUE UNIT" lines a peer printed about itself.
void forwardFigures(const std::string &output);

// "program: what: message" on standard error; the run is recorded as
// failed (LABEL.failed) and the probe exits with status 1.
[[noreturn]] void failRun(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
