// polezo-panel's command line, as a plain function of argv.
#ifndef POLEZO_PANEL_ARGS_H
#define POLEZO_PANEL_ARGS_H

#include "panel_state.h"
#include "section.h"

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
    const char *file;       // a panel file to open, or null: what is not a line
    int resume;             // --resume: the work saved in the state directory
    Section start;
    double fs;              // --fs HZ: the rate, 44100 when not given
    char error[160];
};

ArgsOutcome parsePanelArgs(int argc, char **argv, PanelArgs *args);
extern const char kPanelUsage[];

#endif
