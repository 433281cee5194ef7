// polezo-panel's command line, as a plain function of argv.
#ifndef POLEZO_PANEL_ARGS_H
#define POLEZO_PANEL_ARGS_H

#include "section.h"

// The state a panel starts in unless a line is given: a resonance at 1 kHz
// that rings for a few hundred samples, and zeros on the unit circle at
// 6 kHz that cut a notch to the floor of the response.
const Section kStartSection = {1000, 0.98f, 6000, 1};

enum ArgsOutcome {
    ARGS_RUN,
    ARGS_HELP,      // -h, --help: usage on stdout, status 0
    ARGS_VERSION,   // --version
    ARGS_MISUSE,    // error says why; usage on stderr, status 2
};

struct PanelArgs {
    int print;              // --print: lines to stdout, no viewer
    const char *viewer;     // --viewer PATH, or null to look for Polezo
    const char *scale;      // -s SCALE, passed on to the viewer, or null
    const char *listen;     // --listen SOURCE: Listen on from the start, or null
    const char *sound;      // --sound FILE: the file source's sound, or null
    Section start;
    char error[160];
};

ArgsOutcome parsePanelArgs(int argc, char **argv, PanelArgs *args);
extern const char kPanelUsage[];

// Whether a value is one the controls accept: frequencies 0..22050 Hz,
// radii 0..kRadiusTypedMax, and the fixed zeros' -1 -1. Used for the
// starting line, designs and the panel state; the fields apply the same
// ranges.
int sectionInRange(Section s);
// The first value of s outside them, said with its control and the range
// ("the zero radius 2e+07 lies outside 0 to 1000000"); 0 when all are in.
int sectionRangeProblem(Section s, char *buf, int size);
// A control's range as a person reads it: "0 to 22050 Hz".
void controlRange(int frequency, char *buf, int size);

#endif
