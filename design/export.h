// A line's filter written out for the tools it goes on to: C, JSON,
// scipy's and MATLAB's sos rows, CMSIS-DSP, Faust, CSV and Equalizer APO. Every format
// holds the same filter, in the common convention
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), a0 = 1,
// the gain already in b. Doubles are written with 17 significant digits and
// floats with 9, so each number reads back to the value written.
#ifndef POLEZO_DESIGN_EXPORT_H
#define POLEZO_DESIGN_EXPORT_H

#include "analysis.h"
#include "constants.h"
#include "design.h"
#include "section.h"

#include <cstddef>
#include <string>

// Each format is a row of kExportFormats (export.cpp), which says what it
// writes.
enum ExportFormat {
    EXPORT_C,
    EXPORT_JSON,
    EXPORT_SOS,
    EXPORT_CMSIS,
    EXPORT_FAUST,
    EXPORT_CSV,
    EXPORT_CMSIS_Q15,
    EXPORT_CMSIS_Q31,
    EXPORT_EQAPO,   // Equalizer APO's IIR coefficient filter
    EXPORT_FORMAT_COUNT,
};

struct ExportFilter {
    Section line;   // the line it is written for
    double b[3];    // gain included
    double a[3];    // a[0] = 1
    double gain;    // b over the line's own numerator 1 + b1 z^-1 + b2 z^-2
    double fs;      // the rate it runs at, named in JSON and the comments
};

// The line's filter in the viewer's float coefficients, times gain, to run
// at fs.
ExportFilter lineFilter(Section s, double gain, double fs = kSampleRate);
// A design's own coefficients, the gain its line leaves out included.
ExportFilter designFilter(const Design &d);

enum Normalization {
    NORMALIZE_PEAK,     // 0 dB at the highest point of the magnitude
    NORMALIZE_DC,       // 0 dB at 0 Hz
    NORMALIZE_NYQUIST,  // 0 dB at fs / 2
    NORMALIZATION_COUNT,
};

const char *normalizationName(Normalization n);
int normalizationFromName(const char *name, Normalization *n);
// The names joined: "peak, dc or nyquist" with sep ", " and last " or ".
std::string normalizationList(const char *sep, const char *last);
// Where n puts 0 dB, as a message says it: "its peak", "0 Hz", "22050 Hz".
const char *normalizationPlace(Normalization n);
// The gain that puts the line's magnitude at 0 dB where n says; 0 when the
// magnitude there is 0 or infinite, and nothing can.
int normalizationGain(SectionCoefficients c, Normalization n, double *gain);

// The numbers a format holds.
enum ExportNumbers {
    NUMBERS_DOUBLE,            // doubles, always
    NUMBERS_FLOAT,             // floats, always
    NUMBERS_FLOAT_OR_DOUBLE,   // floats, or doubles when asked (--double)
    NUMBERS_FIXED,             // integers of a fixed-point format
};

// Everything the command, the panel and the tests know of a format.
struct ExportFormatInfo {
    ExportFormat id;
    const char *name;       // as --format and --export take it
    const char *label;      // as the panel's Copy as menu shows it
    ExportNumbers numbers;
    const char *header;     // once before the first filter
    const char *between;    // between one filter and the next
    // 1: several filters are not the text of each one after another (C's
    // names would clash, JSON's objects be no one document), but numbered
    // from 1, between open and close; a filter alone is written as it is.
    int numbered;
    const char *open;       // before the first of several numbered filters
    const char *close;      // after the last of them
    // Appends one filter, in floats or in doubles as numbers allows; index 0
    // for a filter alone, else its number among several.
    void (*write)(const ExportFilter &e, int isFloat, int index, std::string *out);
    // Whether the format holds the filter, beyond its numbers being finite;
    // null: it does.
    int (*holds)(const ExportFilter &e);
};

const ExportFormatInfo &exportFormatInfo(ExportFormat f);
const char *exportFormatName(ExportFormat f);
int exportFormatFromName(const char *name, ExportFormat *f);
// 1 for a format that holds doubles when asked; the others hold floats or
// doubles always.
int exportFormatHasDouble(ExportFormat f);
// The names joined, as normalizationList; with doubleOnly, only those of
// the formats that have a double form.
std::string exportFormatList(const char *sep, const char *last, int doubleOnly = 0);

// What goes once before the filters of a format: csv's header, else "".
const char *exportHeader(ExportFormat f);
// Appends the filter to out, one line (c: one block), as the index-th of
// several when index > 0 and the format numbers them. 0 when a number is not
// finite where the format holds it, and nothing is appended.
int formatExport(ExportFormat f, int useDouble, const ExportFilter &e, std::string *out, int index = 0);

#endif
